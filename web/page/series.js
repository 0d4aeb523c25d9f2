// Series mode: a design file chosen in the page is read into the engine's in-memory files,
// its factor columns settled and its values checked by the engine; "Start" runs the series a
// step at a time, the progress bar moving between steps, and the file with its new "EREDMENY"
// variable is written back in place where the browser can (File System Access), downloaded
// otherwise.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.series = (() => {
  const FOLDER = "/terv";
  let engine = null;
  let session = null;
  let name = null;    // of the checked design file
  let handle = null;  // the chosen file, where the browser can write to it
  const STEPS = 100;  // of the progress bar; the page repaints between them
  const byId = (id) => document.getElementById(id);

  function start(engineModule, engineSession) {
    engine = engineModule;
    session = engineSession;
    engine.FS.mkdirTree(FOLDER);
    byId("Label2").textContent = meresszim.texts.seriesHelp;
  }

  function path() { return `${FOLDER}/${name}`; }

  function forget() {
    if (name) engine.FS.unlink(path());
    name = null;
    handle = null;
    byId("Command6").disabled = true;
    byId("Label3").textContent = meresszim.texts.browsePrompt;
  }

  // "Tallózás...": the file picker that can give the file back for writing, where there is one.
  async function browse() {
    if (!window.showOpenFilePicker) {
      byId("design-input").click();
      return;
    }
    let chosen;
    try {
      [chosen] = await window.showOpenFilePicker({
        types: [{ description: "Adatfájl", accept: { "application/octet-stream": [".csv", ".xlsx", ".sta", ".sav", ".dta"] } }],
      });
    } catch {
      return;  // cancelled
    }
    await load(await chosen.getFile(), chosen);
  }

  // Reads the chosen design file and checks it; "Start" is enabled when it passed.
  async function load(file, fileHandle = null) {
    forget();
    handle = fileHandle;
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
      first = await meresszim.dialogs.factorColumns(opened.names, opened.factorCount, opened.columnCountMismatch);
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
    await meresszim.dialogs.message(meresszim.texts.fileOpenTitle, meresszim.texts.designFileRead);
  }

  function nextTurn() { return new Promise((resolve) => setTimeout(resolve, 0)); }

  // Measures every case, a step at a time; false when a case gave no measurement.
  async function measureAll() {
    const progress = byId("Shape1");
    const total = session.startSeries();
    const step = Math.max(1, Math.ceil(total / STEPS));
    progress.max = Math.max(total, 1);
    progress.value = 0;
    progress.hidden = false;
    for (let done = 0; done >= 0; done = session.measureCases(step)) {
      progress.value = done;
      await nextTurn();
    }
  }

  // Writes the result over the chosen file where the browser lets it, downloads it otherwise;
  // a write that fails still leaves the result with the user.
  async function handBack(permitted) {
    const data = engine.FS.readFile(path());
    if (!permitted) {
      meresszim.dialogs.download(name, data);
      return;
    }
    try {
      await meresszim.dialogs.writeTo(handle, data);
    } catch (error) {
      meresszim.dialogs.download(name, data);
      await meresszim.dialogs.message(meresszim.texts.fileErrorTitle, `A fájl visszaírása NEM sikerült, ezért letöltésként kapja meg.\n\n${error.message}`);
    }
  }

  // Write permission is asked at the click, while the browser still counts it as the user's.
  async function writePermitted() {
    if (!handle) return false;
    try {
      return (await handle.requestPermission({ mode: "readwrite" })) === "granted";
    } catch {
      return false;
    }
  }

  // "Start": the series run; the file handed back when it was written.
  async function run() {
    if (!name) return;
    const permitted = await writePermitted();
    byId("Command6").disabled = true;
    await measureAll();
    const answer = session.finishSeries();
    byId("Shape1").hidden = true;
    if (answer.ok) await handBack(permitted);
    forget();
    if (!answer.ok) {
      await meresszim.dialogs.message(answer.title, answer.text);
      return;
    }
    await meresszim.dialogs.message(meresszim.texts.programTitle, meresszim.texts.seriesFinished);
  }

  function isOpen() { return name !== null; }

  return { start, browse, load, run, isOpen, forget };
})();
