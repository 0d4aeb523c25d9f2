// The page's own words about its result file: the line that tells its state, and the boxes that
// only the page shows (a file that another tab owns or that another experiment made, a browser
// that keeps nothing, the browser's storage and the file the user chose). The window's words are
// the engine's (meresszim.texts).
"use strict";
window.meresszim = window.meresszim || {};

meresszim.resultFileTexts = {
  storage: "A böngésző tárolója",
  chosenFile: (name) => `A választott fájl (${name})`,
  elsewhere: (name) =>
    `Az eredményfájl${name ? ` (${name})` : ""} egy másik ablakban van megnyitva: ebben az ablakban a mérések nem kerülnek bele.`,
  failed: "Az eredményfájl legutóbbi mentése NEM sikerült: a program a következő méréskor és a fájl bezárásakor újra megpróbálja.",
  notInFileYet: (name) =>
    `A mérések a böngésző tárolójában gyűlnek, a választott fájlban (${name}) még nincsenek benne: a fájl írására a program a Számol vagy a Fájl bezárása gomb következő megnyomásakor engedélyt kér.`,
  notPermitted: (name) =>
    `A választott fájl (${name}) írására nincs engedély, ezért a fájlt letöltésként kapja meg.`,
  otherExperiment: (name) =>
    `Az eredményfájl (${name}) egy másik kísérlet méréseit tartalmazza, ezért a program bezárja.`,
  noStorage: "A böngésző nem őrzi meg a mérések naplóját (például privát ablakban). A mérések a lap bezárásáig élnek: a Fájl bezárása gombbal töltse le a fájlt.",
  readFailed: "A megőrzött eredményfájl beolvasása NEM sikerült!",
  discardFailed: "A bezárt eredményfájl elvetése NEM sikerült!",
};
