// Class mode: a page opened from the class server as /?code=CODE measures on the server, where
// the student's experiment stays; the result file is still written here, by the engine's own
// writers. The code lives only in this script's memory: it leaves the address bar at load and
// goes out only as the Authorization header.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.classMode = (() => {
  const byId = (id) => document.getElementById(id);
  const UNREACHABLE = "Az osztály kiszolgálója nem érhető el.";
  const RETRIES = 3;
  const KEPT = "meresszim.classCode";  // of a request whose answer was lost on the way
  const ANSWER_EVERY_MS = 5000;
  let code = null;
  let student = null;  // the server's answer to /api/experiment, "used" kept up to date
  let separator = ".";
  let answerShown = false;

  // The tab's session storage keeps the code through a reload, which must not fall back to
  // measuring here; it is gone with the tab.
  function takeCode() {
    code = meresszim.codeFromAddress(KEPT);
  }

  function active() { return code !== null; }

  function headers(extra = {}) {
    return { Authorization: `Bearer ${code}`, ...extra };
  }

  async function refusal(response) {
    try {
      return (await response.json()).error || response.statusText;
    } catch {
      return response.statusText;
    }
  }

  // The class's panels under the heading: the student's name and the runs left.
  function renderPanels() {
    byId("class-name").textContent = student.name;
    byId("class-left").textContent = student.budget === null
      ? "Korlátlan számú mérés"
      : `Hátralévő mérések: ${student.budget - student.used}`;
    byId("class-panels").hidden = false;
  }

  // A number as the key prints it, with seven significant digits, in the page's separator.
  function shortNumber(x) {
    return String(Number(x.toPrecision(7))).replace(".", separator);
  }

  function extremeText(which, extreme) {
    const head = `${which} mért érték hiba nélkül: `;
    if (extreme === null) {
      return `${head}nincs, mert a mért érték a tartományban nem korlátos vagy nem mindenütt számítható.`;
    }
    const place = Object.entries(extreme.place)
      .sort(([a], [b]) => Number(a.slice(1)) - Number(b.slice(1)))
      .map(([name, x]) => `${name.toUpperCase()} = ${shortNumber(x)}`).join(", ");
    return `${head}${shortNumber(extreme.value)}, itt: ${place}`;
  }

  // The picture through the code's header, which an <img src> cannot send, so from a blob.
  async function showPicture() {
    const response = await fetch("/api/answer.png", { headers: headers(), cache: "no-store" });
    if (!response.ok) return;
    byId("class-picture").src = URL.createObjectURL(await response.blob());
  }

  // The student's own answer once the instructor has shown it; before that the server refuses,
  // and the page stays silent, as does a failed ask, which the next one repeats.
  async function askAnswer() {
    if (answerShown) return;
    try {
      const response = await fetch("/api/answer", { headers: headers(), cache: "no-store" });
      if (!response.ok || answerShown) return;
      const answer = await response.json();
      answerShown = true;
      byId("class-largest").textContent = extremeText("Legnagyobb", answer.largest);
      byId("class-smallest").textContent = extremeText("Legkisebb", answer.smallest);
      byId("class-answer").hidden = false;
      await showPicture();
    } catch {
      // Unreachable for now: asked again at the next turn.
    }
  }

  function watchAnswer() {
    askAnswer();
    const timer = setInterval(() => {
      if (answerShown) clearInterval(timer);
      else if (!document.hidden) askAnswer();
    }, ANSWER_EVERY_MS);
  }

  // A definition of the student's factors alone, for the grid and the result file: its model
  // never measures, as the server does that.
  function definitionText(factors) {
    const number = (x) => String(x).replace(".", separator);
    const lines = [`0=${factors.length}`];
    factors.forEach((factor, i) => {
      const id = 5 * i;
      lines.push(`${id + 1}=${number(factor.min)}`, `${id + 2}=${number(factor.max)}`,
        `${id + 3}=${number(factor.start)}`, `${id + 4}=-1`, `${id + 5}=1`);
    });
    for (let id = 100; id < 112; ++id) lines.push(`${id}=0`);
    const second = Math.min(2, factors.length);
    lines.push("200=0", "201=1", `202=${second}`, "203=1", "204=1", `999=${student.series ? 1 : 0}`);
    return lines.join("\n") + "\n";
  }

  // The student's experiment from the server, as {text} of a definition. A refusal stops the
  // page, which must not measure on its own in its place.
  async function start(pageSeparator) {
    separator = pageSeparator;
    let response;
    try {
      response = await fetch("/api/experiment", { headers: headers(), cache: "no-store" });
    } catch {
      throw new Error(UNREACHABLE);
    }
    if (!response.ok) throw new Error(await refusal(response));
    student = await response.json();
    byId("load-definition").hidden = true;
    byId("class-log").addEventListener("click", downloadLog);
    renderPanels();
    watchAnswer();
    return { text: definitionText(student.factors) };
  }

  // getRandomValues, as randomUUID is missing from a page served over plain HTTP beyond loopback.
  function freshId() {
    return Array.from(crypto.getRandomValues(new Uint8Array(16)),
      (byte) => byte.toString(16).padStart(2, "0")).join("");
  }

  // A POST sent again with the same body after a network failure: the server answers a
  // repeated request_id with its first answer, so a retry never measures twice.
  async function post(path, body) {
    for (let attempt = 1; ; ++attempt) {
      try {
        return await fetch(path, {
          method: "POST",
          headers: headers({ "Content-Type": "application/json" }),
          body: JSON.stringify(body),
        });
      } catch (error) {
        if (attempt === RETRIES) throw error;
      }
    }
  }

  // A POST's answer as {answer}, or as {failed}: its refusal as the engine's boxes show one.
  async function ask(path, body) {
    const failure = (text) => ({ failed: { ok: false, title: meresszim.texts.errorTitle, text } });
    let response;
    try {
      response = await post(path, body);
    } catch {
      return failure(UNREACHABLE);
    }
    if (!response.ok) return failure(await refusal(response));
    return { answer: await response.json() };
  }

  function charged(runs) {
    student.used += runs;
    renderPanels();
    askAnswer();
  }

  // "Számol" on the server; the answer as the engine's own, logged into the open result file.
  async function measure(session) {
    const values = session.factors().map((factor) => factor.number);
    const { failed, answer } = await ask("/api/measure", { values, request_id: freshId() });
    if (failed) return failed;
    charged(1);
    return session.logged(answer.result);
  }

  // "Start" on the server: the checked design file's cases measured there whole or not at all,
  // their results written into the file by the engine in the worker, as a local run writes its
  // own. A refused series leaves the file as it was.
  async function series(designWorker) {
    const given = await designWorker.cases();
    if (!given.ok) return given;
    const { failed, answer } = await ask("/api/series", { cases: given.cases, request_id: freshId() });
    if (failed) {
      await designWorker.close();
      return failed;
    }
    charged(answer.results.length);
    return designWorker.save(answer.results);
  }

  // "Naplóm letöltése": the server's log of this student, a data file that rescues a lost one.
  async function downloadLog() {
    try {
      const response = await fetch("/api/log", { headers: headers({ Accept: "text/csv" }), cache: "no-store" });
      if (!response.ok) throw new Error(await refusal(response));
      meresszim.dialogs.download("naplo.csv", new Uint8Array(await response.arrayBuffer()));
    } catch (error) {
      await meresszim.dialogs.message(meresszim.texts.errorTitle, `A napló letöltése NEM sikerült.\n\n${error.message}`);
    }
  }

  takeCode();
  return { active, start, measure, series };
})();
