// The result file: created in the engine's in-memory files, every measurement logged into it by
// the engine, its bytes kept in the browser's storage after each one and written into the file
// the user chose where the browser can (File System Access), and handed over at "Fájl bezárása":
// written into the chosen file, downloaded otherwise. Its states:
//   closed  - none open in this tab (another tab may own one: it is then named, and left alone);
//   open    - every measurement so far kept;
//   writing - a keep under way;
//   failed  - the last keep or close did not get through; the file stays open, and the next
//             measurement or close tries again.
// A result file belongs to the experiment that made it, and to the one tab that holds its lock.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.resultFile = (() => {
  const { dialogs, storage, tabLock, closedFile, chosenFile } = meresszim;
  const words = meresszim.resultFileTexts;
  const FOLDER = "/eredmeny";
  let engine = null;
  let session = null;
  let experimentOf = () => null;  // the definition text of the experiment loaded
  let state = "closed";
  let name = null;        // of the open result file
  let experiment = null;  // the definition text of the experiment that made it
  let handle = null;      // the chosen file, where the browser can write to it
  let permitted = false;  // the chosen file may be written now
  let elsewhere = null;   // the name of the file that another tab owns
  let pending = Promise.resolve();  // the keeps, one after another
  const byId = (id) => document.getElementById(id);

  function path() { return `${FOLDER}/${name}`; }

  function bytes() { return engine.FS.readFile(path()); }

  function tell(answer) { return dialogs.message(answer.title, answer.text); }

  function reason(where, error) { return `${where}: ${error?.message || error}`; }

  function stateText() {
    if (state === "closed") return elsewhere === null ? "" : words.elsewhere(elsewhere);
    if (state === "failed") return words.failed;
    if (handle && !permitted) return words.notInFileYet(name);
    return "";
  }

  // The page shows the state; it is marked while a keep is under way, so that leaving it (or a
  // test) can wait for the end.
  function enter(next) {
    state = next;
    const open = state !== "closed";
    const { texts } = meresszim;
    byId("Command3").textContent = open ? texts.closeResultFileCaption : texts.openResultFileCaption;
    byId("Label1").textContent = open ? name : texts.createFilePrompt;
    const line = byId("file-state");
    line.textContent = stateText();
    line.hidden = line.textContent === "";
    if (state === "writing") document.body.dataset.saving = "true";
    else delete document.body.dataset.saving;
  }

  function start(engineModule, engineSession, experimentText) {
    engine = engineModule;
    session = engineSession;
    experimentOf = experimentText;
    engine.FS.mkdirTree(FOLDER);
  }

  function record(data, closed) {
    return { name, bytes: data, experiment, handle: closed ? null : handle, closed };
  }

  // The failure's box, or null when the bytes were kept and written into the chosen file.
  async function keepFailure(data) {
    try {
      await storage.keep(record(data, false));
    } catch (error) {
      return engine.WebSession.saveFailure(reason(words.storage, error));
    }
    if (!handle || !permitted) return null;
    try {
      await dialogs.writeTo(handle, data);
      return null;
    } catch (error) {
      return engine.WebSession.saveFailure(reason(words.chosenFile(name), error));
    }
  }

  async function keepNow() {
    if (state === "closed") return;
    enter("writing");
    const failure = await keepFailure(bytes());
    enter(failure ? "failed" : "open");
    if (failure) await tell(failure);
  }

  // The whole file after a change; a keep never overtakes the one before it.
  function keep() {
    pending = pending.then(keepNow);
    return pending;
  }

  // Asked at a click of "Számol" or "Fájl bezárása", while the browser counts it as the user's.
  async function askPermission() {
    if (state === "closed" || !handle || permitted) return;
    permitted = await chosenFile.permitted(handle, true);
    enter(state);
  }

  // The name of a new result file, and the file chosen for it where the browser can write one;
  // null when cancelled.
  async function chooseFile() {
    if (!chosenFile.offered()) {
      const typed = await dialogs.resultFileName();
      return typed && { name: typed, handle: null };
    }
    const picked = await chosenFile.pick();
    return picked && { name: picked.name, handle: picked };
  }

  function opened() {
    elsewhere = null;
    closedFile.hide();
    enter("open");
    byId("Command1").disabled = false;
  }

  // This tab's ownership of the kept file; false, with the message said, when another tab owns it.
  async function owned(kept) {
    if (await tabLock.take()) return true;
    elsewhere = kept?.name || "";
    enter("closed");
    await dialogs.message(meresszim.texts.errorTitle, words.elsewhere(elsewhere));
    return false;
  }

  // The record kept in the storage, null when there is none, undefined (the failure said) when
  // the storage could not be read.
  async function readKept() {
    try {
      return await storage.kept();
    } catch (error) {
      await tell(engine.WebSession.fileFailure(words.readFailed, reason(words.storage, error)));
      return undefined;
    }
  }

  async function create() {
    const kept = await readKept();
    if (!(await owned(kept))) return;
    if (kept && !kept.closed) {
      await resume(kept);  // left open by a tab that is gone: logged on, never overwritten
      return;
    }
    const chosen = await chooseFile();
    if (!chosen) {
      tabLock.give();
      return;
    }
    ({ name, handle } = chosen);
    const answer = session.createResultFile(path());
    if (!answer.ok) {
      name = handle = null;
      tabLock.give();
      await tell(answer);
      return;
    }
    permitted = handle !== null;
    experiment = experimentOf();
    opened();
    await keep();
    if (!storage.available()) {
      await dialogs.message(meresszim.texts.fileErrorTitle, words.noStorage);
    }
  }

  // The finished bytes into the chosen file, or offered as a download where there is none or
  // writing it is not permitted; the failure's box, or null.
  async function handOver(data) {
    if (handle && permitted) {
      try {
        await dialogs.writeTo(handle, data);
        return null;
      } catch (error) {
        return engine.WebSession.closeFailure(reason(words.chosenFile(name), error));
      }
    }
    dialogs.download(name, data);
    if (handle) {
      await dialogs.message(meresszim.texts.closeResultFileCaption, words.notPermitted(name));
    }
    return null;
  }

  function forgetOpenFile() {
    engine.FS.unlink(path());
    name = handle = experiment = null;
    permitted = false;
    tabLock.give();
    enter("closed");
  }

  // A close that failed leaves the file open, opened again in the engine to log on.
  async function stayOpen(failure) {
    const data = bytes();
    const reopened = session.reopenResultFile(path());
    if (reopened.ok) enter("failed");
    await tell(failure);
    if (reopened.ok) return;
    await tell(reopened);
    closedFile.offer(name, data);
    forgetOpenFile();
  }

  // The closed file stays in the storage, so that it can be downloaded again.
  async function keepClosed(data) {
    try {
      await storage.keep(record(data, true));
    } catch (error) {
      await tell(engine.WebSession.saveFailure(reason(words.storage, error)));
    }
  }

  async function close() {
    await askPermission();
    await pending;
    const answer = session.closeResultFile();
    const data = answer.ok ? bytes() : null;
    const failure = answer.ok ? await handOver(data) : answer;
    if (failure) {
      await stayOpen(failure);
      return;
    }
    await keepClosed(data);
    closedFile.offer(name, data);
    forgetOpenFile();
  }

  // "Fájl megnyitása..." / "Fájl bezárása".
  function toggle() { return state === "closed" ? create() : close(); }

  // After a measurement: the log kept; a failed write said.
  async function logged(answer) {
    if (state === "closed") return;
    if (answer.saveFailure) {
      enter("failed");
      await dialogs.message(answer.title, answer.saveFailure);
      return;
    }
    await keep();
  }

  // A kept result file opened again to log on; one of another experiment is closed at once,
  // handed over as "Fájl bezárása" hands it over.
  async function resume(kept) {
    ({ name, experiment } = kept);
    handle = kept.handle || null;
    engine.FS.writeFile(path(), kept.bytes);
    const answer = session.reopenResultFile(path());
    if (!answer.ok) {
      dialogs.download(name, kept.bytes);
      await keepClosed(kept.bytes);
      closedFile.offer(name, kept.bytes);
      forgetOpenFile();
      await tell(answer);
      return;
    }
    permitted = handle !== null && (await chosenFile.permitted(handle, false));
    opened();
    if (experiment !== experimentOf()) {
      await dialogs.message(meresszim.texts.closeResultFileCaption, words.otherExperiment(name));
      await close();
    }
  }

  // At the page's start: the kept file, open or closed, as the last visit left it.
  async function restore() {
    const kept = await readKept();
    if (!kept) return;
    if (kept.closed) {
      closedFile.offer(kept.name, kept.bytes);
    } else if (await tabLock.take()) {
      await resume(kept);
    } else {
      elsewhere = kept.name;
      enter("closed");
    }
  }

  // Discards the closed file kept in the storage, unless another tab owns the storage now.
  async function discardClosed() {
    if (state !== "closed") return;
    const kept = await readKept();
    if (kept === undefined || !(await owned(kept))) return;
    try {
      if (kept?.closed) await storage.forget();
      closedFile.hide();
    } catch (error) {
      await tell(engine.WebSession.fileFailure(words.discardFailed, reason(words.storage, error)));
    } finally {
      tabLock.give();
    }
  }

  function isOpen() { return state !== "closed"; }

  return { start, toggle, logged, restore, askPermission, discardClosed, isOpen };
})();
