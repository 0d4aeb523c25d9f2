// The page's result file in a real browser: nothing a student measured is lost or mixed, whatever
// the browser, the storage or another tab does.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import {
  answerMessage, closeResultFile, desktop, measure, openPage, openResultFile, serveAndBrowse,
  typeValue, waitForCaption, waitForDownload,
} from "./harness.mjs";

const run = serveAndBrowse();
const address = (definition) => `${run.served.address}?kiserlet=${definition}`;

// The cases of a data file as `meresszim show` lists them, its header line left out.
function cases(path) {
  return desktop("show", path).trim().split("\n").slice(1);
}

async function measureAt(page, x1) {
  await typeValue(page, "x1", x1);
  return measure(page);
}

const text = (page, id) => page.$eval(`#${id}`, (element) => element.textContent);
const shown = (page, id) => page.$eval(`#${id}`, (element) => !element.hidden);

for (const other of ["four.def", "sigma0-series.def"]) {
  test(`opening another experiment (${other}) closes the result file, handed over as at its close`, async () => {
    const { page, downloads } = await openPage(run.browser, address("sigma0.def"));
    await openResultFile(page, "valt", ".csv");
    await measureAt(page, "11");
    await page.goto(address(other));
    const message = await answerMessage(page);
    assert.match(message.text, /valt\.csv.*másik kísérlet/);
    const file = await waitForDownload(downloads, "valt.csv");
    assert.match(desktop("show", file), /^Eset\s+X1\s+X2\s+X3\s+EREDMENY\n/);
    assert.equal(cases(file).length, 1);
    await waitForCaption(page, "Fájl megnyitása...");
    await page.close();
  });
}

test("a download that did not arrive can be had again, until the next file or a discard", async () => {
  const { page, downloads, cdp } = await openPage(run.browser, address("sigma0.def"));
  await openResultFile(page, "megvan", ".csv");
  await measureAt(page, "11");
  await cdp.send("Page.setDownloadBehavior", { behavior: "deny" });
  await page.click("#Command3");
  await waitForCaption(page, "Fájl megnyitása...");
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await shown(page, "closed-file"), true);
  assert.equal(await text(page, "closed-file-name"), "megvan.csv");
  await cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#download-again");
  assert.equal(cases(await waitForDownload(downloads, "megvan.csv")).length, 1);
  await page.click("#discard-closed");
  await page.waitForSelector("#closed-file[hidden]");
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await shown(page, "closed-file"), false);
  await page.close();
});

test("a closed file kept for downloading again gives way to the next result file", async () => {
  const { page, downloads } = await openPage(run.browser, address("sigma0.def"));
  // The download starts before the page has kept the file and shown its name: the caption is
  // the last to change.
  await openResultFile(page, "elso", ".csv");
  await closeResultFile(page, downloads, "elso.csv");
  await waitForCaption(page, "Fájl megnyitása...");
  assert.equal(await shown(page, "closed-file"), true);
  await openResultFile(page, "masodik", ".csv");
  assert.equal(await shown(page, "closed-file"), false);
  await closeResultFile(page, downloads, "masodik.csv");
  await waitForCaption(page, "Fájl megnyitása...");
  assert.equal(await text(page, "closed-file-name"), "masodik.csv");
  await page.close();
});

test("one tab owns the result file; another logs nothing into it and says why", async () => {
  const owner = await openPage(run.browser, address("sigma0.def"));
  await openResultFile(owner.page, "kozos", ".csv");
  await measureAt(owner.page, "11");
  const other = await openPage(run.browser, address("sigma0.def"));
  assert.match(await text(other.page, "file-state"), /kozos\.csv.*másik ablakban van megnyitva/);
  assert.equal(await text(other.page, "Command3"), "Fájl megnyitása...");
  await measureAt(other.page, "99");
  await other.page.click("#Command3");
  assert.match((await answerMessage(other.page)).text, /másik ablakban van megnyitva/);
  assert.equal(await other.page.$("#file-dialog[open]"), null);
  await owner.page.bringToFront();
  // The folder for downloads is the browser's: the one set last, for the other tab, is moved back.
  await owner.cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: owner.downloads });
  await measureAt(owner.page, "22");
  const file = await closeResultFile(owner.page, owner.downloads, "kozos.csv");
  assert.deepEqual(cases(file).map((row) => row.trim().split(/\s+/)[1]), ["11", "22"]);
  await other.page.bringToFront();
  await other.page.click("#Command3");
  await other.page.waitForSelector("#file-dialog[open]");
  await owner.page.close();
  await other.page.close();
});

// The browser's save dialog stood in for: it gives a file of the page's own private storage,
// which is written as a chosen file is. Writing is permitted for the file just chosen; in a new
// document (a reload) only once asked at a click, unless window.deny is set. While
// window.failWrites is set, a write fails as one into a file that another program holds.
function fakeSavePicker(name) {
  let permission = "prompt";
  FileSystemHandle.prototype.queryPermission = async () => permission;
  FileSystemHandle.prototype.requestPermission = async () => {
    if (navigator.userActivation.isActive) permission = window.deny ? "denied" : "granted";
    return permission;
  };
  const createWritable = FileSystemFileHandle.prototype.createWritable;
  FileSystemFileHandle.prototype.createWritable = async function (...args) {
    if (window.failWrites) throw new DOMException("The file is held by another program.", "NoModificationAllowedError");
    return createWritable.apply(this, args);
  };
  window.showSaveFilePicker = async () => {
    permission = "granted";
    return (await navigator.storage.getDirectory()).getFileHandle(name, { create: true });
  };
}

// The bytes of the chosen file, in a file of the test's for `meresszim show`.
async function chosenBytes(page, name) {
  const bytes = await page.evaluate(async (file) => {
    const handle = await (await navigator.storage.getDirectory()).getFileHandle(file);
    return [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
  }, name);
  const path = join(mkdtempSync(join(tmpdir(), "meresszim-chosen-")), name);
  writeFileSync(path, Buffer.from(bytes));
  return path;
}

const x1s = (path) => cases(path).map((row) => row.trim().split(/\s+/)[1]).filter((x) => x !== undefined);

const setFlag = (page, flag, value) => page.evaluate((f, v) => { window[f] = v; }, flag, value);

async function createChosen(page) {
  await page.click("#Command3");
  await waitForCaption(page, "Fájl bezárása");
}

// "Fájl bezárása", and the x1 values of the cases then in the chosen file.
async function closeChosen(page, name) {
  await page.click("#Command3");
  await waitForCaption(page, "Fájl megnyitása...");
  return x1s(await chosenBytes(page, name));
}

test("after a reload the chosen file is written again once permitted at a click, and the measurements wait in the storage until then", async () => {
  const { page, downloads } = await openPage(run.browser, address("sigma0.def"), fakeSavePicker, "valasztott.csv");
  await createChosen(page);
  await measureAt(page, "11");
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.match(await text(page, "file-state"), /valasztott\.csv.*még nincsenek benne/);
  await setFlag(page, "deny", true);
  await measureAt(page, "22");
  assert.match(await text(page, "file-state"), /még nincsenek benne/);
  assert.deepEqual(x1s(await chosenBytes(page, "valasztott.csv")).filter((x) => x === "22"), []);
  await setFlag(page, "deny", false);
  await measureAt(page, "33");
  assert.equal(await shown(page, "file-state"), false);
  assert.deepEqual(await closeChosen(page, "valasztott.csv"), ["11", "22", "33"]);
  await page.close();
  assert.deepEqual(readdirSync(downloads), []);
});

test("a failed write into the chosen file is said, and a close that fails leaves the file open", async () => {
  const { page } = await openPage(run.browser, address("sigma0.def"), fakeSavePicker, "foglalt.csv");
  await createChosen(page);
  await measureAt(page, "11");
  await setFlag(page, "failWrites", true);
  await measureAt(page, "22");
  const saving = await answerMessage(page);
  assert.equal(saving.title, "Fájlkezelési hiba");
  assert.match(saving.text, /^Az eredmény mentése NEM sikerült!\r\n\r\nA választott fájl \(foglalt\.csv\): The file is held/);
  assert.match(await text(page, "file-state"), /NEM sikerült/);
  await page.click("#Command3");
  assert.match((await answerMessage(page)).text, /^A fájl bezárása NEM sikerült!/);
  assert.equal(await text(page, "Command3"), "Fájl bezárása");
  assert.equal(await text(page, "Label1"), "foglalt.csv");
  await setFlag(page, "failWrites", false);
  await measureAt(page, "33");
  assert.equal(await shown(page, "file-state"), false);
  assert.deepEqual(await closeChosen(page, "foglalt.csv"), ["11", "22", "33"]);
  await page.close();
});

// While window.failStorage is set, the browser's storage refuses every change, as a full one does.
function failingStorage() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.failStorage) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    return put.apply(this, args);
  };
}

test("a measurement that the storage does not keep is said, and the next one keeps them all", async () => {
  const { page, downloads } = await openPage(run.browser, address("sigma0.def"), failingStorage);
  await openResultFile(page, "tele", ".csv");
  await setFlag(page, "failStorage", true);
  await measureAt(page, "11");
  const saving = await answerMessage(page);
  assert.match(saving.text, /^Az eredmény mentése NEM sikerült!\r\n\r\nA böngésző tárolója: The quota/);
  assert.match(await text(page, "file-state"), /NEM sikerült/);
  await setFlag(page, "failStorage", false);
  await measureAt(page, "22");
  assert.equal(await shown(page, "file-state"), false);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  const file = await closeResultFile(page, downloads, "tele.csv");
  assert.deepEqual(x1s(file), ["11", "22"]);
  await page.close();
});
