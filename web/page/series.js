// Series mode: a design file chosen in the page is read into the engine's in-memory files,
// its factor columns settled and its values checked by the engine; "Start" runs the series, and
// the file with its new "EREDMENY" variable is handed back as a download.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.series = (() => {
  const FOLDER = "/terv";
  const BROWSE_PROMPT = "Kattintson a Tallózás... gombra a fájl beolvasásához.";
  let engine = null;
  let session = null;
  let name = null;  // of the checked design file
  const byId = (id) => document.getElementById(id);

  const HELP = [
    " A Statistica  Experimental Design programmal előre elkészített kísérleti terv paraméterei alapján a program automatikusan elvégzi a kívánt kísérletek szimulációját, és azok eredményét a fájlba írja vissza.",
    "A faktorok értékeinek az értelmezési tartományon belül kell esniük. Ezt a program ellenőrzi, és probléma esetén hibaüzenetben figyelmeztet.",
    "Az eredmények egy új, EREDMENY nevű oszlopba kerülnek. ",
    "FONTOS: A szimuláció idejére a Statistica programban be kell zárni az adatfájlt, ellenkező esetben fájlkezelési hiba lép fel !",
  ].join("\n\n");

  function start(engineModule, engineSession) {
    engine = engineModule;
    session = engineSession;
    engine.FS.mkdirTree(FOLDER);
    byId("Label2").textContent = HELP;
  }

  function path() { return `${FOLDER}/${name}`; }

  function forget() {
    if (name) engine.FS.unlink(path());
    name = null;
    byId("Command6").disabled = true;
    byId("Label3").textContent = BROWSE_PROMPT;
  }

  // Reads the chosen design file and checks it; "Start" is enabled when it passed.
  async function load(file) {
    forget();
    name = file.name.replace(/[\\/]/g, "_");
    engine.FS.writeFile(path(), new Uint8Array(await file.arrayBuffer()));
    const opened = session.openDesignFile(path());
    if (!opened.ok) {
      forget();
      await meresszim.dialogs.message(opened.title, opened.text);
      return;
    }
    let first = 0;
    if (opened.needsColumns) {
      first = await meresszim.dialogs.factorColumns(opened.names, opened.factorCount);
      if (first === null) {
        session.closeDesignFile();
        forget();
        return;
      }
    }
    const checked = session.checkDesignFile(first);
    if (!checked.ok) {
      forget();
      await meresszim.dialogs.message(checked.title, checked.text);
      return;
    }
    byId("Command6").disabled = false;
    byId("Label3").textContent = name;
    await meresszim.dialogs.message("Fájl megnyitása", "A fájl beolvasása sikeresen befejeződött!");
  }

  // "Start": the series run; the file handed back when it was written.
  async function run() {
    if (!name) return;
    const progress = byId("Shape1");
    progress.hidden = false;
    progress.removeAttribute("value");
    await new Promise((resolve) => setTimeout(resolve, 0));
    const answer = session.runSeries();
    progress.hidden = true;
    if (answer.ok) meresszim.dialogs.download(name, engine.FS.readFile(path()));
    forget();
    if (!answer.ok) {
      await meresszim.dialogs.message(answer.title, answer.text);
      return;
    }
    await meresszim.dialogs.message("Mérések szimulációja", "Az eredmények szimulációja sikeresen befejeződött!");
  }

  function isOpen() { return name !== null; }

  return { start, load, run, isOpen, forget };
})();
