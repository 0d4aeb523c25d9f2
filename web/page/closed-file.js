// The result file closed last, offered again: a download that the browser blocked, or a save
// that the user cancelled, loses nothing, for the finished bytes stay until the next result file
// takes their place or the user discards them.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.closedFile = (() => {
  let kept = null;  // { name, bytes }
  const byId = (id) => document.getElementById(id);

  function offer(name, bytes) {
    kept = { name, bytes };
    byId("closed-file-name").textContent = name;
    byId("closed-file").hidden = false;
  }

  function hide() {
    kept = null;
    byId("closed-file").hidden = true;
  }

  // `discard` forgets the kept bytes where they are stored.
  function start(discard) {
    byId("download-again").addEventListener("click", () => meresszim.dialogs.download(kept.name, kept.bytes));
    byId("discard-closed").addEventListener("click", discard);
  }

  return { start, offer, hide };
})();
