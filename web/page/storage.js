// The open result file kept in the browser's storage (IndexedDB) after every measurement, so that
// a closed or reloaded tab loses nothing; forgotten once the file has been handed over.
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

  function store(mode) {
    return database.transaction("files", mode).objectStore("files");
  }

  async function keep(name, bytes) {
    if (!database) return false;
    const transaction = database.transaction("files", "readwrite");
    transaction.objectStore("files").put({ name, bytes }, KEY);
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    return true;
  }

  async function kept() {
    if (!database) return null;
    return (await request(store("readonly").get(KEY))) || null;
  }

  async function forget() {
    if (database) await request(store("readwrite").delete(KEY));
  }

  return { open, keep, kept, forget };
})();
