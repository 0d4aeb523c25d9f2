// The page in a real browser: the same measurements, files and messages as the desktop program.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import {
  answerMessage, closeResultFile, designOf, desktop, fixtures, measure, openPage, openResultFile,
  serveAndBrowse, typeValue, waitForDownload,
} from "./harness.mjs";

const run = serveAndBrowse();

test("a measurement with σ = 0 is the one the command line prints, and nothing is fetched from elsewhere", async () => {
  const { page, refused } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0.def`);
  await typeValue(page, "x1", "120");
  await typeValue(page, "x2", "350,0");
  await typeValue(page, "x3", "50");
  const shown = await measure(page);
  const printed = desktop("measure", "--definition", join(run.served.folder, "sigma0.def"), "120", "350", "50").trim();
  assert.equal(shown, printed);
  assert.deepEqual(refused, []);
  await page.close();
});

test("a value out of range gets the window's message and no measurement", async () => {
  const { page } = await openPage(run.browser, run.served.address);
  await typeValue(page, "x1", "999");
  assert.deepEqual(await answerMessage(page), {
    title: "Hibás adat", text: "A faktor értékének a fenti határokon belül kell lennie!",
  });
  assert.equal(await page.$eval("#Text4", (o) => o.value), "");
  await page.close();
});

for (const format of [".csv", ".xlsx", ".sta"]) {
  test(`every measurement is logged into a ${format} result file that the desktop program shows`, async () => {
    const { page, downloads } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0.def`);
    await openResultFile(page, "napló", format);
    const results = [];
    for (const x1 of ["10", "120.5", "240"]) {
      await typeValue(page, "x1", x1);
      results.push(await measure(page));
    }
    const file = await closeResultFile(page, downloads, `napló${format}`);
    const shown = desktop("show", file);
    assert.match(shown, /X1\s+X2\s+X3\s+EREDMENY/);
    assert.equal(shown.trim().split("\n").length, 4, shown);
    for (const x1 of ["10", "120.5", "240"]) assert.match(shown, new RegExp(`\\s${x1.replace(".", "\\.")}\\s+250\\s+42\\s`));
    for (const result of results) assert.ok(shown.includes(Number(result).toPrecision(3).slice(0, 4)), shown);
    await page.close();
  });
}

test("a reload keeps the open result file's log", async () => {
  const { page, downloads } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0.def`);
  await openResultFile(page, "megmarad", ".csv");
  await typeValue(page, "x1", "11");
  await measure(page);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await page.$eval("#Label1", (label) => label.textContent), "megmarad.csv");
  await typeValue(page, "x1", "22");
  await measure(page);
  const file = await closeResultFile(page, downloads, "megmarad.csv");
  const shown = desktop("show", file);
  assert.equal(shown.trim().split("\n").length, 3, shown);
  assert.match(shown, /\s11\s+250\s+42\s/);
  assert.match(shown, /\s22\s+250\s+42\s/);
  await page.close();
});

for (const design of ["csv/spreadsheet_hu.csv", "xlsx/design.xlsx"]) {
  test(`a series on ${design} gives the bytes the desktop program writes`, async () => {
    const { page, downloads } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`);
    await page.click("#Option2");
    const name = design.split("/")[1];
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#Command5")]);
    await chooser.accept([join(fixtures, design)]);
    assert.equal((await answerMessage(page)).text, "A fájl beolvasása sikeresen befejeződött!");
    await page.click("#Command6");
    const file = await waitForDownload(downloads, name);
    assert.equal((await answerMessage(page)).text, "Az eredmények szimulációja sikeresen befejeződött!");
    const copy = join(mkdtempSync(join(tmpdir(), "meresszim-series-")), name);
    copyFileSync(join(fixtures, design), copy);
    desktop("series", "--definition", join(run.served.folder, "sigma0-series.def"), copy);
    if (name.endsWith(".csv")) {
      assert.deepEqual(readFileSync(file), readFileSync(copy));
    } else {
      assert.equal(desktop("show", file), desktop("show", copy));
    }
    await page.close();
  });
}

test("?kiserlet= loads a definition, and a broken one is refused with its message", async () => {
  const loaded = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`);
  assert.equal(await loaded.page.$eval("#modes", (modes) => modes.hidden), false);
  await loaded.page.close();
  const page = await run.browser.newPage();
  await page.goto(`${run.served.address}?kiserlet=broken.def`);
  const message = await answerMessage(page);
  assert.equal(message.title, "Hibás kísérletleírás");
  assert.match(message.text, /\b0\b/);
  await page.waitForSelector("body[data-ready]");
  assert.equal(await page.$eval("#modes", (modes) => modes.hidden), true);
  await page.close();
});

test("the help opens on its first topic", async () => {
  const { page } = await openPage(run.browser, run.served.address);
  await page.click("#Command4");
  await page.waitForSelector("#help[open]");
  const frame = await (await page.waitForSelector("#help-topic")).contentFrame();
  await frame.waitForFunction(() => document.readyState === "complete" && document.title !== "");
  assert.match(frame.url(), /help\/Sugo\.htm$/);
  await page.waitForFunction(() => document.querySelectorAll("#help-contents li").length > 1);
  await page.close();
});

// The browser's file picker stood in for: it gives the design file, grants writing, and keeps
// what is written over the file in window.written.
function fakeOpenPicker(name, base64) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const writable = () => {
    const parts = [];
    return {
      write: async (data) => { parts.push(data); },
      close: async () => { window.written = [...new Uint8Array(await new Blob(parts).arrayBuffer())]; },
    };
  };
  const handle = {
    name, kind: "file",
    getFile: async () => new File([bytes], name),
    requestPermission: async () => "granted",
    createWritable: async () => writable(),
  };
  window.showOpenFilePicker = async () => [handle];
}

test("a series moves its progress bar as it runs and is written back over the chosen file", async () => {
  const design = designOf(50000);  // a run long enough, in its worker, to be seen between frames
  const { page, downloads } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`,
    fakeOpenPicker, "terv.csv", readFileSync(design).toString("base64"));
  await page.click("#Option2");
  await page.click("#Command5");
  assert.equal((await answerMessage(page)).text, "A fájl beolvasása sikeresen befejeződött!");
  // Checked at every change of the page, not once a frame: a loaded machine may draw no frame
  // while the worker's run reports its steps.
  const moving = page.waitForFunction(() => {
    const bar = document.getElementById("Shape1");
    return !bar.hidden && bar.value > 0 && bar.value < bar.max;
  }, { polling: "mutation" });
  await page.click("#Command6");
  await moving;
  assert.equal((await answerMessage(page)).text, "Az eredmények szimulációja sikeresen befejeződött!");
  const written = Buffer.from(await page.evaluate(() => window.written));
  desktop("series", "--definition", join(run.served.folder, "sigma0-series.def"), design);
  assert.deepEqual(written, readFileSync(design));
  assert.deepEqual(readdirSync(downloads), []);
  await page.close();
});

test("the page opened from the disk measures, with nothing refused", async () => {
  const { page, refused } = await openPage(run.browser, `file://${join(run.served.folder, "index.html")}`);
  await typeValue(page, "x1", "120");
  assert.match(await measure(page), /^-?\d/);
  assert.deepEqual(refused, []);
  await page.close();
});

test("the factor grid works with the keyboard alone", async () => {
  const { page } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0.def`);
  const focused = () => page.evaluate(() => document.activeElement.getAttribute("aria-label") || document.activeElement.id);
  assert.equal(await focused(), "x1");
  await page.keyboard.press("F2");
  await page.keyboard.type("120");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "x2");
  await page.keyboard.press("F2");
  await page.keyboard.type("999");
  await page.keyboard.press("Escape");
  assert.equal(await page.$eval("#MSFlexGrid1 tbody tr:nth-child(2) input", (input) => input.value), "250");
  await page.keyboard.press("Tab");
  await page.keyboard.press("F2");
  await page.keyboard.type("1000");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#message[open]");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#message:not([open])");
  assert.equal(await focused(), "x3");
  await page.keyboard.press("Escape");
  for (let i = 0; i < 10 && (await focused()) !== "Command1"; ++i) await page.keyboard.press("Tab");
  assert.equal(await focused(), "Command1");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("Text4").value !== "");
  const printed = desktop("measure", "--definition", join(run.served.folder, "sigma0.def"), "120", "250", "42").trim();
  assert.equal(await page.$eval("#Text4", (output) => output.value), printed);
  await page.close();
});

// The shown controls that lie beyond the window's sides, and whether the page scrolls sideways.
function sidewaysOverflow() {
  const width = document.documentElement.clientWidth;
  const outside = [...document.querySelectorAll("button, input, select, output, iframe, [role=tab]")]
    .filter((element) => element.getClientRects().length > 0)
    .filter((element) => {
      const box = element.getBoundingClientRect();
      return box.left < 0 || box.right > width;
    })
    .map((element) => element.id || element.getAttribute("aria-label") || element.tagName);
  return { scrolls: document.documentElement.scrollWidth > width, outside };
}

test("at 360 px wide nothing scrolls sideways and every control is within reach", async () => {
  const { page } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`);
  await page.setViewport({ width: 360, height: 640 });
  for (const mode of ["#Option1", "#Option2"]) {
    await page.click(mode);
    assert.deepEqual(await page.evaluate(sidewaysOverflow), { scrolls: false, outside: [] }, mode);
  }
  await page.click("#Command4");
  await page.waitForSelector("#help[open]");
  assert.deepEqual(await page.evaluate(sidewaysOverflow), { scrolls: false, outside: [] }, "Súgó");
  await page.close();
});
