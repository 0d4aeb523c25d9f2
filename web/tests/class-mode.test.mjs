// The page in class mode, opened from a real class server with a student's code: the server
// measures with the student's own variant, the budget counts down and refuses, the result file
// is written in the browser, and the server's log comes down as a data file.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  answerMessage, closeResultFile, desktop, designOf, measure, newClass, openPage, openResultFile,
  serveClass, startBrowser, typeValue, waitForDownload,
} from "./harness.mjs";

const BUDGET = 3;
const SERIES_BUDGET = 4;
const shared = {};

// A class of two on the σ = 0 experiment, its folder and each student's code; with series mode
// offered when `series`.
function classOfTwo(series = false, budget = BUDGET) {
  return newClass("nev\nKiss Anna\nNagy Béla\n", budget,
    (definition) => definition.replace(/^999=0$/m, `999=${series ? 1 : 0}`));
}

before(async () => {
  shared.class = classOfTwo();
  shared.served = await serveClass(shared.class.folder);
  shared.seriesClass = classOfTwo(true, SERIES_BUDGET);
  shared.seriesServed = await serveClass(shared.seriesClass.folder);
  shared.browser = await startBrowser();
});

after(async () => {
  await shared.browser?.close();
  shared.served?.server.kill("SIGTERM");
  shared.seriesServed?.server.kill("SIGTERM");
});

function studentDefinition(name, room = shared.class) {
  const path = join(room.work, `${name}.def`);
  writeFileSync(path, desktop("class", "definition", room.folder, name));
  return path;
}

const runsLeft = (page) => page.$eval("#class-left", (left) => left.textContent);

test("the server measures the student's own experiment, the runs left count down, and the budget refuses", async () => {
  const name = "Kiss Anna";
  const { page, downloads, refused } = await openPage(shared.browser, `${shared.served.address}?code=${shared.class.codes[name]}`);
  assert.equal(new URL(page.url()).search, "", "the code leaves the address bar");
  assert.equal(await page.$eval("#class-name", (shown) => shown.textContent), name);
  assert.equal(await runsLeft(page), `Hátralévő mérések: ${BUDGET}`);
  const definition = studentDefinition(name);
  await openResultFile(page, "osztaly", ".csv");
  const measured = [];
  for (const [k, x1] of ["10", "120,5", "240"].entries()) {
    await typeValue(page, "x1", x1);
    await typeValue(page, "x2", "350");
    await typeValue(page, "x3", "50");
    const shown = await measure(page);
    assert.equal(shown, desktop("measure", "--definition", definition, x1.replace(",", "."), "350", "50").trim());
    assert.equal(await runsLeft(page), `Hátralévő mérések: ${BUDGET - k - 1}`);
    measured.push(shown);
  }
  await page.click("#Command1");
  assert.deepEqual(await answerMessage(page), { title: "Hiba", text: "A mérések kerete elfogyott." });

  const file = await closeResultFile(page, downloads, "osztaly.csv");
  const rows = desktop("show", file).trim().split("\n").slice(1);
  assert.equal(rows.length, BUDGET);

  await page.click("#class-log");
  const log = readFileSync(await waitForDownload(downloads, "naplo.csv"), "utf8").trim().split(/\r?\n/);
  assert.equal(log[0], "ido,request_id,X1,X2,X3,EREDMENY");
  assert.deepEqual(log.slice(1).map((row) => row.split(",").slice(2, 3)[0]), ["10", "120.5", "240"]);
  assert.deepEqual(log.slice(1).map((row) => Number(row.split(",").at(-1)).toPrecision(10)),
    measured.map((shown) => Number(shown.replace(",", ".")).toPrecision(10)));
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await runsLeft(page), "Hátralévő mérések: 0", "a reload stays with the class");
  assert.deepEqual(refused, []);
  await page.close();
});

// A series run of the design file through the file chooser; the message it ends with.
async function runSeries(page, design) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#Command5")]);
  await chooser.accept([design]);
  assert.equal((await answerMessage(page)).text, "A fájl beolvasása sikeresen befejeződött!");
  await page.click("#Command6");
  return answerMessage(page);
}

test("a series runs on the server, its results written into the design file, and one over the budget is refused whole", async () => {
  const name = "Kiss Anna";
  const room = shared.seriesClass;
  const { page, downloads, refused } = await openPage(shared.browser, `${shared.seriesServed.address}?code=${room.codes[name]}`);
  assert.equal(await page.$eval("#modes", (modes) => modes.hidden), false, "series mode is offered");
  await page.click("#Option2");
  const design = designOf(3);
  assert.deepEqual(await runSeries(page, design),
    { title: "Mérések szimulációja", text: "Az eredmények szimulációja sikeresen befejeződött!" });
  const file = await waitForDownload(downloads, "terv.csv");
  const definition = studentDefinition(name, room);
  const rows = desktop("show", file).trim().split("\n").slice(1).map((row) => row.trim().split(/\s+/));
  assert.equal(rows.length, 3);
  // The file holds the exact double, `measure` prints it to the 15 digits it shows.
  const shown = (number) => Number(number).toPrecision(15);
  for (const [x1, x2, x3, result] of rows.map((row) => row.slice(-4))) {
    assert.equal(shown(result), shown(desktop("measure", "--definition", definition, x1, x2, x3)));
  }
  const left = `Hátralévő mérések: ${SERIES_BUDGET - 3}`;
  assert.equal(await runsLeft(page), left);

  const larger = designOf(SERIES_BUDGET - 3 + 1);
  const before = readFileSync(larger);
  assert.deepEqual(await runSeries(page, larger),
    { title: "Hiba", text: "A sorozat nagyobb, mint ami a mérések keretéből hátravan." });
  assert.deepEqual(readdirSync(downloads), ["terv.csv"], "nothing is handed back");
  assert.deepEqual(readFileSync(larger), before);
  assert.equal(await runsLeft(page), left);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  assert.equal(await runsLeft(page), left, "the refused series is not charged");
  assert.deepEqual(refused, []);
  await page.close();
});

test("a measurement whose request was lost is sent again with its request_id, a new click with a new one", async () => {
  const name = "Nagy Béla";
  const { page } = await openPage(shared.browser, `${shared.served.address}?code=${shared.class.codes[name]}`);
  const sent = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (!request.url().endsWith("/api/measure")) return request.continue();
    sent.push(JSON.parse(request.postData()).request_id);
    return sent.length === 1 ? request.abort("connectionreset") : request.continue();
  });
  const definition = studentDefinition(name);
  await typeValue(page, "x1", "120");
  const first = await measure(page);
  await measure(page);
  assert.equal(sent.length, 3);
  assert.equal(sent[0], sent[1]);
  assert.notEqual(sent[1], sent[2]);
  assert.equal(await runsLeft(page), `Hátralévő mérések: ${BUDGET - 2}`);
  assert.equal(first, desktop("measure", "--definition", definition, "120").trim());
  await page.close();
});

test("an unknown code stops the page with the server's message instead of measuring on its own", async () => {
  const page = await shared.browser.newPage();
  await page.goto(`${shared.served.address}?code=nincs-ilyen`);
  await page.waitForFunction(() => /nem indult el/.test(document.getElementById("loading").textContent));
  assert.equal(await page.$eval("#loading", (shown) => shown.textContent),
    "A program nem indult el: Ismeretlen belépési kód.");
  await page.close();
});

test("without a code the class server's page measures by itself and asks the server nothing", async () => {
  const { page } = await openPage(shared.browser, shared.served.address);
  const asked = [];
  page.on("request", (request) => { if (request.url().includes("/api/")) asked.push(request.url()); });
  assert.equal(await page.$eval("#class-panels", (panels) => panels.hidden), true);
  await typeValue(page, "x1", "120");
  assert.match(await measure(page), /^-?\d/);
  assert.deepEqual(asked, []);
  await page.close();
});

// The key's line of an extreme as the page shows it: without y, in the page's separator.
const extremeShown = (key, which, separator) =>
  key.split("\n").find((line) => line.startsWith(which))
    .replace(/ \(y = [^)]*\)/, "").replace(/\./g, separator);

test("after the reveal the page shows the student's own answer and surface, before it nothing", async () => {
  const room = classOfTwo();
  const served = await serveClass(room.folder);
  try {
    const name = "Kiss Anna";
    const { page, refused } = await openPage(shared.browser, `${served.address}?code=${room.codes[name]}`);
    const answered = [];
    page.on("response", (response) => {
      if (new URL(response.url()).pathname.startsWith("/api/answer")) answered.push(response.status());
    });
    await page.waitForResponse((response) => response.url().endsWith("/api/answer"), { timeout: 15000 });
    assert.equal(await page.$eval("#class-answer", (answer) => answer.hidden), true);
    assert.ok(answered.length > 0 && answered.every((status) => status === 403), "asked, and refused only");
    assert.equal(await page.$("dialog[open]"), null, "the refusal is not shown");

    desktop("class", "reveal", room.folder);
    await page.waitForSelector("#class-answer:not([hidden])", { timeout: 15000 });
    await page.waitForFunction(() => {
      const picture = document.getElementById("class-picture");
      return picture.complete && picture.naturalWidth > 0;
    }, { timeout: 15000 });
    assert.match(await page.$eval("#class-picture", (picture) => picture.src), /^blob:/);

    const separator = await page.evaluate(() => (new Intl.NumberFormat().format(0.5).includes(",") ? "," : "."));
    const own = desktop("key", "--definition", studentDefinition(name, room));
    const other = desktop("key", "--definition", studentDefinition("Nagy Béla", room));
    const shown = await page.$eval("#class-answer", (answer) => answer.textContent);
    for (const which of ["Legnagyobb", "Legkisebb"]) {
      assert.equal(await page.$eval(`#class-${which === "Legnagyobb" ? "largest" : "smallest"}`, (line) => line.textContent),
        extremeShown(own, which, separator));
      const theirs = extremeShown(other, which, separator).match(/: (\S+),/)[1];
      assert.ok(!shown.includes(theirs), `nothing of the other student's ${which} value`);
    }
    assert.deepEqual(refused, []);
    await page.close();
  } finally {
    served.server.kill("SIGTERM");
  }
});
