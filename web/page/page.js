// The page's start and its commands: the engine is made, the experiment loaded (the built-in
// one, or the one named by ?kiserlet=), and the buttons wired as in the window.
"use strict";
window.meresszim = window.meresszim || {};

(() => {
  const byId = (id) => document.getElementById(id);
  const { dialogs, grid, resultFile, closedFile, series, help, storage, classMode, designWorker } =
    meresszim;
  let engine = null;
  let session = null;
  let experiment = null;  // the definition text of the experiment loaded

  // The decimal separator of the browser's language, as the window takes the user's locale's.
  const separator = new Intl.NumberFormat().format(0.5).includes(",") ? "," : ".";

  function closeFirst() {
    return dialogs.message(meresszim.texts.errorTitle, meresszim.texts.closeFirst);
  }

  function showExperiment() {
    grid.show(session, () => { byId("Command1").disabled = false; });
    const offered = session.seriesOffered();
    if (offered) designWorker.prepare();  // its engine made by the time a file is chosen
    byId("modes").hidden = !offered;
    byId("Frame1").hidden = !offered || !byId("Option2").checked;
    byId("Frame4").hidden = offered && byId("Option2").checked;
  }

  async function load(text) {
    if (resultFile.isOpen() || series.isOpen()) {
      await closeFirst();
      return false;
    }
    const answer = session.load(text, separator);
    if (!answer.ok) {
      await dialogs.message(answer.title, answer.text);
      return false;
    }
    experiment = text;
    byId("Command1").disabled = true;
    byId("Text4").value = "";
    showExperiment();
    return true;
  }

  // ?kiserlet=NAME.def: a definition beside the page, never from elsewhere. A page opened from
  // the disk may read no file beside it, so there the button is the way.
  async function addressedDefinition() {
    const name = new URLSearchParams(location.search).get("kiserlet");
    if (name === null) return null;
    if (!/^[\w.-]+\.def$/.test(name) || name.startsWith(".")) {
      return { error: `A kísérletleírás neve nem megfelelő: ${name}` };
    }
    if (location.protocol === "file:") {
      return { error: `A lemezről megnyitott lap nem olvashatja be a címben megadott kísérletleírást (${name}): a böngésző ezt nem engedi. A kísérletleírást a Kísérlet betöltése... gombbal nyithatja meg.` };
    }
    try {
      const response = await fetch(name, { cache: "no-store" });
      if (!response.ok) throw new Error(response.statusText);
      return { text: await response.text() };
    } catch {
      return { error: `A kísérletleírás (${name}) nem tölthető be.` };
    }
  }

  // data-measuring marks the wait for the answer, which in class mode comes from the server.
  async function measure() {
    document.body.dataset.measuring = "true";
    let answer;
    try {
      await resultFile.askPermission();
      answer = classMode.active() ? await classMode.measure(session) : session.measure();
    } finally {
      delete document.body.dataset.measuring;
    }
    if (!answer.ok) {
      byId("Text4").value = "";
      await dialogs.message(answer.title, answer.text);
      return;
    }
    byId("Text4").value = answer.text;
    await resultFile.logged(answer);
  }

  function wire() {
    byId("Command1").addEventListener("click", measure);
    byId("Command3").addEventListener("click", () =>
      series.isOpen() ? closeFirst() : resultFile.toggle());
    byId("Command4").addEventListener("click", help.open);
    byId("Command5").addEventListener("click", () =>
      resultFile.isOpen() || series.isOpen() ? closeFirst() : series.browse());
    byId("design-input").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (file) await series.load(file);
    });
    byId("Command6").addEventListener("click", series.run);
    closedFile.start(resultFile.discardClosed);
    byId("load-definition").addEventListener("click", () => byId("definition-input").click());
    byId("definition-input").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (file) await load(await file.text());
    });
    for (const option of document.querySelectorAll('input[name="mode"]')) {
      option.addEventListener("change", showExperiment);
    }
    help.start();
  }

  function notice(text) {
    byId("notice").textContent = text;
    byId("notice").hidden = false;
  }

  // The engine's compiling, the storage's opening and the definition's fetching overlap, so the
  // page is ready as soon as the slowest of them is done.
  async function start() {
    const [made, stored, addressed] =
      await Promise.all([createEngine(), storage.open(),
        classMode.active() ? classMode.start(separator) : addressedDefinition()]);
    engine = made;
    meresszim.texts = engine.WebSession.texts();
    session = new engine.WebSession();
    resultFile.start(engine, session, () => experiment);
    series.start(() => ({ text: experiment, separator }));
    wire();
    if (addressed && addressed.error) {
      await dialogs.message(meresszim.texts.badDefinitionTitle, addressed.error);
    }
    if (!(addressed && addressed.text && (await load(addressed.text)))) {
      await load(engine.WebSession.builtInDefinition());
    }
    if (!stored) {
      notice("A böngésző nem őriz meg adatot (például privát ablakban): az eredményfájlt a Fájl bezárása gombbal töltse le, mielőtt a lapot bezárja.");
    } else {
      await resultFile.restore();
    }
    if (!window.showSaveFilePicker) {
      notice("Ez a böngésző nem ír közvetlenül fájlba: az eredményfájl a böngésző tárolójában gyűlik, és a Fájl bezárása gombbal tölthető le.");
    }
    byId("loading").hidden = true;
    document.body.dataset.ready = "true";
    performance.mark("ready");  // the moment a measurement can be made, for the benchmarks
    grid.focusFirst();
  }

  start().catch((error) => {
    byId("loading").textContent = `A program nem indult el: ${error.message ?? error}`;
  });
})();
