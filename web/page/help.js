// "Súgó": the help topics of Sugo.chm, from the same sources, inside the page: the first topic,
// with the contents and the index of the help project and a search over the topics' text.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.help = (() => {
  const FOLDER = "help/";
  const FIRST_TOPIC = "Sugo.htm";
  const byId = (id) => document.getElementById(id);
  let entries = null;  // the contents as [{name, topic}], read once

  function showTopic(topic) { byId("help-topic").src = FOLDER + topic; }

  function link(name, topic) {
    const item = document.createElement("li");
    const a = document.createElement("a");
    a.href = FOLDER + topic;
    a.textContent = name;
    a.addEventListener("click", (event) => {
      event.preventDefault();
      showTopic(topic);
      // On a narrow screen the topic stands below the lists, out of sight.
      byId("help-topic").scrollIntoView({ block: "nearest" });
    });
    item.append(a);
    return item;
  }

  // The entries of a contents (.hhc) or index (.hhk) file: each OBJECT's Name and Local.
  async function sitemap(file) {
    const text = await (await fetch(FOLDER + file)).text();
    const page = new DOMParser().parseFromString(text, "text/html");
    return [...page.querySelectorAll("object")].map((object) => ({
      name: object.querySelector('param[name="Name"]').getAttribute("value"),
      topic: object.querySelector('param[name="Local"]').getAttribute("value"),
    }));
  }

  // Topics whose text holds the query.
  async function search(query) {
    const found = byId("help-found");
    found.replaceChildren();
    const wanted = query.trim().toLocaleLowerCase("hu");
    if (!wanted || !entries) return;
    for (const entry of entries) {
      const text = await (await fetch(FOLDER + entry.topic)).text();
      const plain = new DOMParser().parseFromString(text, "text/html").body.textContent;
      if (plain.toLocaleLowerCase("hu").includes(wanted)) found.append(link(entry.name, entry.topic));
    }
  }

  function selectTab(tab) {
    for (const other of document.querySelectorAll(".help-tabs [role=tab]")) {
      const selected = other === tab;
      other.setAttribute("aria-selected", String(selected));
      byId(other.getAttribute("aria-controls")).hidden = !selected;
    }
  }

  // The lists need the topics' sources; opened from the disk the browser may refuse to read
  // them, and the topics with their own links still show.
  async function fillLists() {
    if (entries) return;
    try {
      entries = await sitemap("Sugo.hhc");
      byId("help-contents").replaceChildren(...entries.map((e) => link(e.name, e.topic)));
      const index = await sitemap("Sugo.hhk");
      byId("help-index").replaceChildren(...index.map((e) => link(e.name, e.topic)));
    } catch {
      byId("help-contents").replaceChildren(link("Mérések szimulációja", FIRST_TOPIC));
    }
  }

  function start() {
    for (const tab of document.querySelectorAll(".help-tabs [role=tab]")) {
      tab.addEventListener("click", () => selectTab(tab));
    }
    let pending = null;
    byId("help-query").addEventListener("input", (event) => {
      clearTimeout(pending);
      pending = setTimeout(() => search(event.target.value), 250);
    });
  }

  function open() {
    showTopic(FIRST_TOPIC);
    byId("help").showModal();
    fillLists();
  }

  return { start, open };
})();
