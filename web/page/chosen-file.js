// The file that the user chose for the result file, where the browser offers the File System
// Access API: picked with the browser's save dialog, kept across visits (its handle is stored
// with the result file), and written only while the browser permits it, which after a reload it
// does again only when asked at a click of the user's.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.chosenFile = (() => {
  function offered() { return Boolean(window.showSaveFilePicker); }

  // The handle of the file chosen, or null when cancelled.
  async function pick() {
    try {
      return await window.showSaveFilePicker({
        suggestedName: "eredmeny.csv",
        types: [{ description: "Adatfájl", accept: { "application/octet-stream": [".csv", ".xlsx", ".sta"] } }],
      });
    } catch {
      return null;
    }
  }

  // Whether the file may be written now; with `ask`, the browser asks the user where it has to.
  async function permitted(handle, ask) {
    const mode = { mode: "readwrite" };
    try {
      if ((await handle.queryPermission(mode)) === "granted") return true;
      return ask && (await handle.requestPermission(mode)) === "granted";
    } catch {
      return false;
    }
  }

  return { offered, pick, permitted };
})();
