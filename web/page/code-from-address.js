// An access code given in the address as ?code=CODE: kept in the tab's session storage under
// `key`, so that a reload keeps it (it is gone with the tab), and taken out of the address bar.
// Null without one, and on a page opened from the disk.
"use strict";
window.meresszim = window.meresszim || {};

meresszim.codeFromAddress = (key) => {
  if (location.protocol === "file:") return null;
  const address = new URL(location.href);
  const given = address.searchParams.get("code");
  if (given !== null) {
    sessionStorage.setItem(key, given);
    address.searchParams.delete("code");
    history.replaceState(history.state, "", address);
  }
  return sessionStorage.getItem(key);
};
