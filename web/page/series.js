// Series mode: a design file chosen in the page is read, its factor columns settled and its
// values checked by the engine in a worker of its own (design-worker.js), the progress bar showing
// the reading; "Start" runs the series there, the bar moving as it runs, and the file with its new
// "EREDMENY" variable is written back in place where the browser can (File System Access),
// downloaded otherwise.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.series = (() => {
  const { designWorker, classMode } = meresszim;
  let experiment = null;  // the definition text and decimal separator of the page's experiment
  let name = null;    // of the checked design file
  let handle = null;  // the chosen file, where the browser can write to it
  let reading = false;  // while a chosen file is read and checked
  const byId = (id) => document.getElementById(id);

  function start(currentExperiment) {
    experiment = currentExperiment;
    byId("Label2").textContent = meresszim.texts.seriesHelp;
  }

  function forget() {
    name = null;
    handle = null;
    byId("Command6").disabled = true;
    byId("Label3").textContent = meresszim.texts.browsePrompt;
  }

  // The progress bar at done of total, or moving without a measure (total 0).
  function showProgress(done, total) {
    const bar = byId("Shape1");
    bar.hidden = false;
    if (total === 0) {
      bar.removeAttribute("value");
      return;
    }
    bar.max = Math.max(total, 1);
    bar.value = done;
  }

  function readingProgress(progress) {
    if (progress.parsing) showProgress(0, 0);
    else showProgress(progress.read, progress.size);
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

  // Reads the chosen design file and checks it, in the worker; "Start" is enabled when it passed.
  // "Tallózás..." waits meanwhile.
  async function load(file, fileHandle = null) {
    forget();
    reading = true;
    byId("Command5").disabled = true;
    byId("Label3").textContent = "A fájl beolvasása...";
    try {
      await readAndCheck(file, fileHandle);
    } finally {
      reading = false;
      byId("Shape1").hidden = true;
      byId("Command5").disabled = false;
    }
  }

  async function readAndCheck(file, fileHandle) {
    const { text, separator } = experiment();
    const opened = await designWorker.open(file, text, separator, readingProgress);
    byId("Shape1").hidden = true;
    if (!opened.ok) {
      forget();
      await meresszim.dialogs.message(opened.title, opened.text);
      return;
    }
    let first = 0;
    if (opened.needsColumns) {
      first = await meresszim.dialogs.factorColumns(opened.names, opened.factorCount, opened.columnCountMismatch);
      if (first === null) {
        await designWorker.close();
        forget();
        return;
      }
    }
    const checked = await designWorker.check(first);
    if (!checked.ok) {
      forget();
      await meresszim.dialogs.message(checked.title, checked.text);
      return;
    }
    name = file.name.replace(/[\\/]/g, "_");
    handle = fileHandle;
    byId("Command6").disabled = false;
    byId("Label3").textContent = name;
    await meresszim.dialogs.message(meresszim.texts.fileOpenTitle, meresszim.texts.designFileRead);
  }

  // Writes the result over the chosen file where the browser lets it, downloads it otherwise;
  // a write that fails still leaves the result with the user.
  async function handBack(permitted, data) {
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

  // "Start": the series run in the worker; the file handed back when it was written.
  async function run() {
    if (!name) return;
    const permitted = await writePermitted();
    byId("Command6").disabled = true;
    showProgress(0, 1);
    const answer = classMode.active()
      ? await classMode.series(designWorker)
      : await designWorker.run(({ done, total }) => showProgress(done, total));
    byId("Shape1").hidden = true;
    if (answer.ok) await handBack(permitted, answer.bytes);
    forget();
    if (!answer.ok) {
      await meresszim.dialogs.message(answer.title, answer.text);
      return;
    }
    await meresszim.dialogs.message(meresszim.texts.programTitle, meresszim.texts.seriesFinished);
  }

  function isOpen() { return name !== null || reading; }

  return { start, browse, load, run, isOpen, forget };
})();
