// One tab at a time owns the result file that the browser keeps, as one program at a time holds
// a data file on the desktop: the owner holds a Web Lock while its file is open, and a tab that
// cannot take the lock logs nothing into that file. The browser gives the lock up with the tab.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.tabLock = (() => {
  const NAME = "meresszim-eredmenyfajl";
  let release = null;  // while this tab holds the lock

  // True when this tab holds the lock or has now taken it; false when another tab holds it.
  async function take() {
    if (release) return true;
    if (!navigator.locks) return true;  // a browser without Web Locks has no tab to tell apart
    release = await new Promise((resolve) => {
      navigator.locks.request(NAME, { ifAvailable: true }, (lock) => {
        if (!lock) return resolve(null);
        return new Promise((done) => resolve(done));
      });
    });
    return release !== null;
  }

  function give() {
    if (release) release();
    release = null;
  }

  return { take, give };
})();
