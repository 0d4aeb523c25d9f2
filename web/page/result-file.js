// The result file: created in the engine's in-memory files, every measurement logged into it by
// the engine, its bytes kept in the browser's storage after each one, and handed over at
// "Fájl bezárása": written to the file the user chose where the browser can (File System
// Access), downloaded otherwise.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.resultFile = (() => {
  const FOLDER = "/eredmeny";
  let engine = null;
  let session = null;
  let name = null;     // of the open result file
  let handle = null;   // the chosen file, where the browser can write to it
  const byId = (id) => document.getElementById(id);

  function path() { return `${FOLDER}/${name}`; }

  function bytes() { return engine.FS.readFile(path()); }

  function showOpen(open) {
    const { texts } = meresszim;
    byId("Command3").textContent = open ? texts.closeResultFileCaption : texts.openResultFileCaption;
    byId("Label1").textContent = open ? name : texts.createFilePrompt;
    if (open) byId("Command1").disabled = false;
  }

  function start(engineModule, engineSession) {
    engine = engineModule;
    session = engineSession;
    engine.FS.mkdirTree(FOLDER);
  }

  // Keeps the file's bytes after a change: in the browser's storage, and in the chosen file.
  // The page is marked while a keep is under way, so that leaving it can wait for the end.
  async function keep() {
    document.body.dataset.saving = "true";
    try {
      const data = bytes();
      const stored = await meresszim.storage.keep(name, data).catch(() => false);
      if (handle) await meresszim.dialogs.writeTo(handle, data);
      return stored;
    } finally {
      delete document.body.dataset.saving;
    }
  }

  async function chooseName() {
    if (!window.showSaveFilePicker) return meresszim.dialogs.resultFileName();
    try {
      handle = await window.showSaveFilePicker({
        suggestedName: "eredmeny.csv",
        types: [{ description: "Adatfájl", accept: { "application/octet-stream": [".csv", ".xlsx", ".sta"] } }],
      });
      return handle.name;
    } catch {
      handle = null;
      return null;
    }
  }

  async function create() {
    const chosen = await chooseName();
    if (!chosen) return;
    name = chosen;
    const answer = session.createResultFile(path());
    if (!answer.ok) {
      name = null;
      handle = null;
      await meresszim.dialogs.message(answer.title, answer.text);
      return;
    }
    showOpen(true);
    if (!(await keep())) {
      await meresszim.dialogs.message(meresszim.texts.fileErrorTitle,
        "A böngésző nem őrzi meg a mérések naplóját (például privát ablakban). A mérések a lap bezárásáig élnek: a Fájl bezárása gombbal töltse le a fájlt.");
    }
  }

  async function close() {
    const answer = session.closeResultFile();
    const data = bytes();
    if (handle) await meresszim.dialogs.writeTo(handle, data); else meresszim.dialogs.download(name, data);
    await meresszim.storage.forget();
    engine.FS.unlink(path());
    name = null;
    handle = null;
    showOpen(false);
    if (!answer.ok) await meresszim.dialogs.message(answer.title, answer.text);
  }

  // "Fájl megnyitása..." / "Fájl bezárása".
  function toggle() { return name ? close() : create(); }

  // After a measurement: the log kept; a failed write said.
  async function logged(answer) {
    if (!name) return;
    if (answer.saveFailure) {
      await meresszim.dialogs.message(answer.title, answer.saveFailure);
      return;
    }
    await keep();
  }

  // A result file left open by an earlier visit, opened again to log on.
  async function restore() {
    const kept = await meresszim.storage.kept().catch(() => null);
    if (!kept) return;
    name = kept.name;
    engine.FS.writeFile(path(), kept.bytes);
    const answer = session.reopenResultFile(path());
    if (!answer.ok) {
      meresszim.dialogs.download(name, kept.bytes);
      await meresszim.storage.forget();
      name = null;
      await meresszim.dialogs.message(answer.title, answer.text);
      return;
    }
    showOpen(true);
  }

  function isOpen() { return name !== null; }

  return { start, toggle, logged, restore, isOpen };
})();
