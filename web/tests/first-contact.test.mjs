// What a new user meets first in the page: every refusal says what is wrong and what to do, and
// the texts speak of the browser, not of a desktop program.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import {
  answerMessage, designOf, openPage, serveAndBrowse, waitForCaption, waitForDownload,
} from "./harness.mjs";

const run = serveAndBrowse();
const seriesPage = () => openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`);

function fileOf(name, content) {
  const path = join(mkdtempSync(join(tmpdir(), "meresszim-first-")), name);
  writeFileSync(path, content);
  return path;
}

// The design file chosen with "Tallózás...", in series mode.
async function chooseDesign(page, path) {
  await page.click("#Option2");
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#Command5")]);
  await chooser.accept([path]);
}

const refusedDesigns = [
  { name: "szoveg.csv", content: "X1,X2,X3\n13,250,42\n13,abc,42\n", says: "A 2. eset X2 faktorának értéke nem szám: „abc”." },
  { name: "kivul.csv", content: "X1,X2,X3\n13,250,42\n250.5,250,42\n",
    says: "A 2. eset X1 faktorának értéke az értelmezési tartományon kívül esik: 250.5 (0 és 240 között lehet)." },
  { name: "ures.csv", content: "X1,X2,X3\n13,,42\n", says: "Az 1. eset X2 faktorának értéke hiányzik." },
];

for (const design of refusedDesigns) {
  test(`a design with a bad value (${design.name}) is refused naming the case, the factor and the value`, async () => {
    const { page } = await seriesPage();
    await chooseDesign(page, fileOf(design.name, design.content));
    const message = await answerMessage(page);
    assert.equal(message.title, "Hibás adat");
    assert.ok(message.text.endsWith(design.says), message.text);
    assert.equal(await page.$eval("#Command6", (start) => start.disabled), true);
    await page.close();
  });
}

for (const name of ["terv.sav", "terv.dta"]) {
  test(`a ${name} says that only the desktop program opens it, and why`, async () => {
    const { page } = await seriesPage();
    await chooseDesign(page, fileOf(name, "\x00\x01 nem adatfájl"));
    const { text } = await answerMessage(page);
    assert.match(text, /csak az asztali program nyitja meg/);
    assert.match(text, /ReadStat/);
    assert.doesNotMatch(text, /ismeretlen formátumú|sérült|\.\./);
    await page.close();
  });
}

test("the column list shows whole names, and a choice of the wrong number says how many are needed", async () => {
  const { page } = await seriesPage();
  const header = "Sorszám,Hőmérséklet_°C,Nyomás_kPa,Idő_percben,Megjegyzés";
  await chooseDesign(page, fileOf("oszlopok.csv", `${header}\n1,13,250,42,x\n`));
  await page.waitForSelector("#Form2[open]");
  const options = await page.$$eval("#List1 option", (all) => all.map((o) => o.textContent));
  assert.deepEqual(options, header.split(",").map((name, k) => `${k + 1} - ${name}`));
  await page.$$eval("#List1 option", (all) => { all[1].selected = true; all[2].selected = true; });
  await page.click("#Form2-ok");
  const message = await answerMessage(page);
  assert.equal(message.title, "Kijelölési hiba");
  assert.match(message.text, /A kísérletnek 3 faktora van: jelöljön ki 3 egymás utáni oszlopot\./);
  await page.close();
});

test("a refused definition's box does not repeat its title in the text", async () => {
  const page = await run.browser.newPage();
  await page.goto(`${run.served.address}?kiserlet=broken.def`);
  const message = await answerMessage(page);
  assert.equal(message.title, "Hibás kísérletleírás");
  assert.doesNotMatch(message.text, /Hibás kísérletleírás/);
  assert.match(message.text, /^A 0 azonosítójú bejegyzés|^Az? \d/);
  await page.close();
});

test("?kiserlet= on a page opened from the disk says that the button opens a definition", async () => {
  const page = await run.browser.newPage();
  await page.goto(`file://${join(run.served.folder, "index.html")}?kiserlet=sigma0-series.def`);
  const message = await answerMessage(page);
  assert.equal(message.title, "Hibás kísérletleírás");
  assert.match(message.text, /lemezről megnyitott/);
  assert.match(message.text, /Kísérlet betöltése\.\.\. gombbal/);
  await page.waitForSelector("body[data-ready]");
  await page.close();
});

test("a name typed into the file dialog replaces the suggested one", async () => {
  const { page } = await openPage(run.browser, run.served.address);
  await page.click("#Command3");
  await page.waitForSelector("#file-dialog[open]");
  await page.keyboard.type("napló");
  await page.keyboard.press("Enter");
  await waitForCaption(page, "Fájl bezárása");
  assert.equal(await page.$eval("#Label1", (label) => label.textContent), "napló.csv");
  await page.click("#Command3");  // closed, so that the next page finds no result file open
  await waitForCaption(page, "Fájl megnyitása...");
  await page.close();
});

test("the series text speaks of the browser, not of closing the file in another program", async () => {
  const { page } = await seriesPage();
  await page.click("#Option2");
  const help = await page.$eval("#Label2", (label) => label.textContent);
  assert.match(help, /EREDMENY/);
  assert.doesNotMatch(help, /Statistica programban/);
  assert.match(help, /letöltésként/);
  await page.close();
});

// Until the open message box: the longest gap between two frames the page painted, and whether the
// progress bar showed while the file was read.
function watchFrames() {
  window.watched = new Promise((resolve) => {
    let last = performance.now();
    let longest = 0;
    let barShown = false;
    const frame = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      const bar = document.getElementById("Shape1");
      barShown ||= !bar.hidden && document.getElementById("Label3").textContent === "A fájl beolvasása...";
      if (document.getElementById("message").open) resolve({ longest, barShown });
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

test("a large design is read with the progress bar showing, and the page keeps painting meanwhile", async () => {
  const { page } = await seriesPage();
  await page.click("#Option2");
  await page.evaluate(watchFrames);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#Command5")]);
  await chooser.accept([designOf(300000)]);
  const watched = await page.evaluate(() => window.watched);
  assert.equal((await answerMessage(page)).text, "A fájl beolvasása sikeresen befejeződött!");
  assert.ok(watched.barShown);
  assert.ok(watched.longest < 250, `${watched.longest.toFixed(0)} ms without a frame`);
  await page.close();
});

test("the page opened from the disk reads and runs a series in its worker, with nothing refused", async () => {
  const { page, downloads, refused } = await openPage(run.browser, `file://${join(run.served.folder, "index.html")}`);
  const [definition] = await Promise.all([page.waitForFileChooser(), page.click("#load-definition")]);
  await definition.accept([join(run.served.folder, "sigma0-series.def")]);
  await page.waitForSelector("#modes:not([hidden])");
  await chooseDesign(page, fileOf("lemez.csv", "X1,X2,X3\n13,250,42\n120,350,50\n"));
  assert.equal((await answerMessage(page)).text, "A fájl beolvasása sikeresen befejeződött!");
  await page.click("#Command6");
  assert.equal((await answerMessage(page)).text, "Az eredmények szimulációja sikeresen befejeződött!");
  assert.match(readFileSync(await waitForDownload(downloads, "lemez.csv"), "utf8"), /EREDMENY/);
  assert.deepEqual(refused, []);
  await page.close();
});
