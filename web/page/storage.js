// The result file kept in the browser's storage (IndexedDB), so that a closed or reloaded tab
// loses nothing: while it is open, its bytes after every measurement, with the experiment that
// made it and the file the user chose (a File System Access handle); once closed, the finished
// bytes, until the next result file takes their place or the user discards them.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.storage = (() => {
  const KEY = "result-file";
  let database = null;

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  // False when the browser keeps nothing (a private window may refuse IndexedDB).
  async function open() {
    try {
      const opening = indexedDB.open("meresszim", 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore("files");
      database = await request(opening);
      return true;
    } catch {
      database = null;
      return false;
    }
  }

  function available() { return database !== null; }

  // Ends when the change is on the disk; rejects with the browser's error when it is not.
  function change(action) {
    const transaction = database.transaction("files", "readwrite");
    action(transaction.objectStore("files"));
    return new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // The record: { name, bytes, experiment, handle, closed }. Rejects when it was not kept.
  async function keep(record) {
    if (database) await change((files) => files.put(record, KEY));
  }

  async function kept() {
    if (!database) return null;
    return (await request(database.transaction("files", "readonly").objectStore("files").get(KEY))) || null;
  }

  async function forget() {
    if (database) await change((files) => files.delete(KEY));
  }

  return { open, available, keep, kept, forget };
})();
