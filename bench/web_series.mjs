// A series on a 100,000-case .csv in the page, reading included, beside the native `series` on
// the same file, in one run (pairs taken in turn, so that a load on the machine falls on both):
// the page's time from the file's choice to "A fájl beolvasása sikeresen befejeződött!" and from
// "Start" to "Az eredmények szimulációja sikeresen befejeződött!", the driver's round trips
// included; the native time is the whole process. Not a timed test; docs/web.md keeps the figures.
// Run after `scripts/web build` and the release build:  node bench/web_series.mjs [pairs]
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { answerMessage, designOf, openPage, root, startBrowser, startServer } from "../web/tests/harness.mjs";

const program = process.env.MERESSZIM_BIN || join(root, "build/release/app/meresszim");
const definition = join(root, "tests/fixtures/definition_series.txt");
const pairs = Number(process.argv[2] || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timed(action) {
  const start = performance.now();
  await action();
  return performance.now() - start;
}

async function pageSeries(browser, address, design) {
  const { page } = await openPage(browser, `${address}?kiserlet=series.def`);
  await page.click("#Option2");
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#Command5")]);
  const reading = await timed(async () => {
    await chooser.accept([design]);
    await page.waitForSelector("#message[open]");
  });
  const read = await answerMessage(page);
  if (!read.text.includes("sikeresen")) throw new Error(read.text);
  const running = await timed(async () => {
    await page.click("#Command6");
    await page.waitForSelector("#message[open]");
  });
  const ran = await answerMessage(page);
  if (!ran.text.includes("sikeresen")) throw new Error(ran.text);
  await page.close();
  return { reading, running, total: reading + running };
}

function nativeSeries(design) {
  const copy = `${design}.native.csv`;
  copyFileSync(design, copy);
  const start = performance.now();
  execFileSync(program, ["series", "--definition", definition, copy]);
  return performance.now() - start;
}

const served = await startServer();
writeFileSync(join(served.folder, "series.def"), readFileSync(definition));
const browser = await startBrowser();
const design = designOf(100000);
await pageSeries(browser, served.address, design);  // the engine's code compiled and cached once
const web = [];
const native = [];
for (let i = 0; i < pairs; ++i) {
  web.push(await pageSeries(browser, served.address, design));
  native.push(nativeSeries(design));
}
await browser.close();
served.server.close();

const ms = (value) => `${value.toFixed(0)} ms`;
const webTotal = median(web.map((w) => w.total));
const nativeTotal = median(native);
console.log(`pairs: ${pairs}, medians`);
console.log(`page, reading and checking: ${ms(median(web.map((w) => w.reading)))}`);
console.log(`page, series run and hand-back: ${ms(median(web.map((w) => w.running)))}`);
console.log(`page, reading and series: ${ms(webTotal)}`);
console.log(`native series, whole process: ${ms(nativeTotal)}`);
console.log(`ratio: ${(webTotal / nativeTotal).toFixed(2)} × (target ≤ 3 ×)`);
