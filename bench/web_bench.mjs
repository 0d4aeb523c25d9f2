// Figures of the browser build against the native one (not timed tests; docs/web.md keeps them):
// the page from navigation until a measurement can be made (cold, served locally), one
// measurement, a series on a 100,000-case .csv, and the page's transfer size with gzip.
// Run after `scripts/web build` and the release build:  node bench/web_bench.mjs
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { designOf, root, startBrowser, startServer } from "../web/tests/harness.mjs";

const page = join(root, "build/web");
const program = process.env.MERESSZIM_BIN || join(root, "build/release/app/meresszim");
const definition = join(root, "tests/fixtures/definition_series.txt");
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function firstMeasurement(runs) {
  const served = await startServer();
  const browser = await startBrowser();
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.goto(served.address);
    await tab.waitForSelector("body[data-ready]");
    // The page's own mark, from its navigation's start: the driver's round trips left out.
    times.push(await tab.evaluate(() => performance.getEntriesByName("ready")[0].startTime));
    await context.close();
  }
  await browser.close();
  served.server.close();
  return median(times);
}

async function engine() {
  const createEngine = createRequire(import.meta.url)(join(page, "engine.js"));
  const module = await createEngine();
  const session = new module.WebSession();
  session.load(readFileSync(definition, "utf8"), ".");
  return { module, session };
}

// After as many measurements again, so that the WebAssembly has been compiled fully, as it is
// in a page in use.
async function oneMeasurement(count) {
  const { session } = await engine();
  for (let i = 0; i < count; ++i) session.measure();
  const start = performance.now();
  for (let i = 0; i < count; ++i) session.measure();
  return ((performance.now() - start) * 1000) / count;
}

async function webSeries(path) {
  const { module, session } = await engine();
  module.FS.writeFile("/terv.csv", readFileSync(path));
  const start = performance.now();
  session.openDesignFile("/terv.csv");
  session.checkDesignFile(0);
  session.measureCases(session.startSeries());
  const answer = session.finishSeries();
  const time = performance.now() - start;
  if (!answer.ok) throw new Error(answer.text);
  return time;
}

function nativeSeries(path) {
  const copy = `${path}.native.csv`;
  writeFileSync(copy, readFileSync(path));
  const start = performance.now();
  execFileSync(program, ["series", "--definition", definition, copy]);
  return performance.now() - start;
}

function nativeMeasurement(count) {
  const start = performance.now();
  for (let i = 0; i < count; ++i) execFileSync(program, ["measure", "--definition", definition]);
  return performance.now() - start;
}

function transferSize() {
  let plain = 0;
  let gzip = 0;
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) { walk(path); continue; }
      const bytes = readFileSync(path);
      plain += bytes.length;
      gzip += gzipSync(bytes, { level: 9 }).length;
    }
  };
  walk(page);
  return { plain, gzip };
}

const design = designOf(100000);
const figures = {
  "navigation until ready, cold (median of 5)": `${(await firstMeasurement(5)).toFixed(0)} ms`,
  "one measurement, WebAssembly in Node": `${(await oneMeasurement(20000)).toFixed(2)} µs`,
  "series on 100,000 cases (.csv), WebAssembly": `${(await webSeries(design)).toFixed(0)} ms`,
  "series on 100,000 cases (.csv), native command": `${nativeSeries(design).toFixed(0)} ms`,
  "native `measure` command, whole process": `${nativeMeasurement(5).toFixed(0)} ms for 5`,
};
const size = transferSize();
figures["page and help, bytes / gzip"] = `${size.plain} / ${size.gzip}`;
for (const [name, value] of Object.entries(figures)) console.log(`${name}: ${value}`);
