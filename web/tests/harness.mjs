// What the browser tests share: the built page served from a folder of its own (with the test
// definitions beside it), Debian's chromium driven headless, downloads caught in a folder, and
// the desktop program's command line to compare with.
import { execFileSync, spawn } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

export const root = resolve(import.meta.dirname, "../..");
export const fixtures = join(root, "tests/fixtures");
const program = process.env.MERESSZIM_BIN || join(root, "build/release/app/meresszim");

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".htm": "text/html", ".def": "text/plain", ".hhc": "text/html", ".hhk": "text/html" };

// The test experiments beside the page: σ = 0, the same with the series mode, the same with a
// fourth factor, and a broken one.
function addDefinitions(folder) {
  const sigma0 = readFileSync(join(fixtures, "definition_sigma0.txt"), "utf8");
  writeFileSync(join(folder, "sigma0.def"), sigma0);
  writeFileSync(join(folder, "four.def"),
    `${sigma0.replace(/^0=3$/m, "0=4")}\n16=0\n17=100\n18=50\n19=-1\n20=1\n`);
  writeFileSync(join(folder, "sigma0-series.def"), sigma0.replace(/^999=0$/m, "999=1"));
  writeFileSync(join(folder, "broken.def"), sigma0.replace(/^0=3$/m, "0=harom"));
}

export async function startServer() {
  const folder = mkdtempSync(join(tmpdir(), "meresszim-page-"));
  cpSync(join(root, "build/web"), folder, { recursive: true });
  addDefinitions(folder);
  const server = createServer((request, response) => {
    let wanted = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (wanted.endsWith("/")) wanted += "index.html";
    const path = join(folder, wanted);
    if (!path.startsWith(folder) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(path)] || "application/octet-stream" });
    response.end(readFileSync(path));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, folder, address: `http://127.0.0.1:${server.address().port}/` };
}

// Starts the server and the browser before a test file's tests and stops them after; the object
// returned holds them (served, browser) once started.
export function serveAndBrowse() {
  const shared = {};
  before(async () => {
    shared.served = await startServer();
    shared.browser = await startBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    shared.served?.server.close();
  });
  return shared;
}

export async function startBrowser() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-default-apps", "--disable-extensions", "--disable-sync", "--no-first-run",
      "--mute-audio", "--lang=en-US"],
  });
}

// A fresh page at the address, ready to measure; downloads go to the returned folder. The
// browser's file pickers are taken away, so that files are chosen with the page's file input and
// come back as downloads; `prepare` runs in the page before its own scripts, to put in others.
export async function openPage(browser, address, prepare = null, ...prepareArgs) {
  const page = await browser.newPage();
  const downloads = mkdtempSync(join(tmpdir(), "meresszim-downloads-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.evaluateOnNewDocument(() => {
    delete window.showSaveFilePicker;
    delete window.showOpenFilePicker;
  });
  if (prepare) await page.evaluateOnNewDocument(prepare, ...prepareArgs);
  const refused = [];
  page.on("console", (message) => { if (/Refused|Content Security/.test(message.text())) refused.push(message.text()); });
  page.on("requestfailed", (request) => refused.push(request.url()));
  await page.goto(address);
  await page.waitForSelector("body[data-ready]");
  return { page, downloads, refused, cdp };
}

export function factorInput(page, name) {
  return page.waitForSelector(`::-p-aria([name="${name}"][role="textbox"])`);
}

// The text typed over the input's value (the empty text too), then Enter.
export async function typeValue(page, name, text) {
  const input = await factorInput(page, name);
  await input.click({ clickCount: 3 });
  await page.keyboard.press("Backspace");
  await input.type(text);
  await page.keyboard.press("Enter");
}

export function inputValue(page, name) {
  return page.$eval(`#MSFlexGrid1 input[aria-label="${name}"]`, (input) => input.value);
}

// The open message box's title and text, after which it is closed with OK.
export async function answerMessage(page) {
  await page.waitForSelector("#message[open]");
  const seen = await page.evaluate(() => ({
    title: document.getElementById("message-title").textContent,
    text: document.getElementById("message-text").textContent,
  }));
  await page.click("#message button");
  await page.waitForSelector("#message:not([open])");
  return seen;
}

// One click of "Számol"; its result once it came and the log of an open result file was kept.
export async function measure(page) {
  await page.click("#Command1");
  await page.waitForSelector("body:not([data-measuring]):not([data-saving])");
  return page.$eval("#Text4", (output) => output.value);
}

// A new result file of that name and format (".csv", ".xlsx", ".sta") through the page's dialog.
export async function openResultFile(page, name, format) {
  await page.click("#Command3");
  await page.waitForSelector("#file-dialog[open]");
  await page.$eval("#file-name", (input, value) => { input.value = value; }, name);
  await page.select("#file-format", format);
  await page.click('#file-dialog button[value="ok"]');
  await waitForCaption(page, "Fájl bezárása");
}

// Until "Fájl megnyitása..." / "Fájl bezárása" reads so.
export function waitForCaption(page, caption) {
  return page.waitForFunction((text) => document.getElementById("Command3").textContent === text, {}, caption);
}

// "Fájl bezárása", and the path of the file downloaded.
export async function closeResultFile(page, downloads, name) {
  await page.click("#Command3");
  return waitForDownload(downloads, name);
}

export async function waitForDownload(folder, name) {
  const path = join(folder, name);
  for (let i = 0; i < 200; ++i) {
    if (existsSync(path) && !readdirSync(folder).some((f) => f.endsWith(".crdownload"))) return path;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`no download of ${name}`);
}

export function desktop(...args) {
  return execFileSync(program, args, { encoding: "utf8" });
}

// A design of `cases` cases in the Hungarian dialect, every value within the factors' ranges.
export function designOf(cases) {
  let text = "X1;X2;X3\r\n";
  for (let k = 0; k < cases; ++k) text += `${(k % 240) + 0.5};${210 + (k % 280)};${k % 100}\r\n`;
  const path = join(mkdtempSync(join(tmpdir(), "meresszim-design-")), "terv.csv");
  writeFileSync(path, text.replaceAll(".", ","));
  return path;
}

// A class on the σ = 0 experiment (as `edit` changes its text) from the roster's text, its folder
// and each student's code (the instructor's too).
export function newClass(roster, budget, edit = (definition) => definition) {
  const work = mkdtempSync(join(tmpdir(), "meresszim-class-"));
  writeFileSync(join(work, "nevsor.csv"), roster);
  const definition = join(work, "kiserlet.def");
  writeFileSync(definition, edit(readFileSync(join(fixtures, "definition_sigma0.txt"), "utf8")));
  const folder = join(work, "osztaly");
  desktop("class", "new", folder, "--roster", join(work, "nevsor.csv"),
    "--definition", definition, "--budget", String(budget), "--seed", "7");
  const codes = {};
  for (const line of readFileSync(join(folder, "kiosztas.csv"), "utf8").trim().split(/\r?\n/).slice(1)) {
    const [name, code] = line.split(/[;,]/);
    codes[name.replace(/"/g, "")] = code.replace(/"/g, "");
  }
  const instructor = readFileSync(join(folder, "tanar-kod.txt"), "utf8").trim();
  return { work, folder, codes, instructor };
}

// `class serve` on a free loopback port; resolves with its address once it prints it.
export function serveClass(folder) {
  const server = spawn(program, ["class", "serve", folder, "--listen", "127.0.0.1:0"],
    { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let printed = "";
    server.stdout.on("data", (chunk) => {
      printed += chunk;
      const address = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (address) resolve({ server, address: address[0] });
    });
    server.on("exit", (status) => reject(new Error(`class serve stopped: ${status}`)));
  });
}
