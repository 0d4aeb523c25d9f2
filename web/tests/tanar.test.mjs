// The instructor's page on a real class server: the report's table follows the class as it
// measures, the log and the report come down as files, and the switch shows each student their
// own answer and nobody else's.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { desktop, newClass, openPage, serveClass, startBrowser, waitForDownload } from "./harness.mjs";

const shared = {};

before(async () => {
  shared.class = newClass("nev\nKiss Anna\nNagy Béla\n", 5);
  shared.served = await serveClass(shared.class.folder);
  shared.browser = await startBrowser();
});

after(async () => {
  await shared.browser?.close();
  shared.served?.server.kill("SIGTERM");
});

function asStudent(name, path, body = null) {
  return fetch(new URL(path, shared.served.address), {
    method: body ? "POST" : "GET",
    headers: { Authorization: `Bearer ${shared.class.codes[name]}`, "Content-Type": "application/json" },
    body: body ? JSON.stringify(body) : undefined,
  });
}

const usedShown = (page, row) =>
  page.$eval(`#report tbody tr:nth-child(${row}) td:nth-child(2)`, (cell) => cell.textContent);

test("the instructor sees a measurement appear, downloads the report and shows each student their own answer", async () => {
  const { page, downloads, refused } = await openPage(shared.browser,
    `${shared.served.address}tanar?code=${shared.class.instructor}`);
  assert.equal(new URL(page.url()).search, "", "the code leaves the address bar");
  assert.equal(await page.$eval("#report tbody", (body) => body.rows.length), 2);
  assert.equal(await usedShown(page, 1), "0");

  const measured = await asStudent("Kiss Anna", "/api/measure", { values: [120, 350, 50], request_id: "a1" });
  assert.equal(measured.status, 200);
  await page.waitForFunction(
    () => document.querySelector("#report tbody tr:nth-child(1) td:nth-child(2)").textContent === "1",
    { timeout: 15000 });
  assert.equal(await usedShown(page, 2), "0");

  await page.click("#download-csv");
  const report = readFileSync(await waitForDownload(downloads, "jelentes.csv"), "utf8");
  const written = join(shared.class.work, "jelentes.csv");
  desktop("class", "report", shared.class.folder, "--out", written);
  assert.equal(report, readFileSync(written, "utf8"));
  await page.click("#download-log");
  assert.match(readFileSync(await waitForDownload(downloads, "naplo.csv"), "utf8"), /^nev,ido,request_id/);

  assert.equal((await asStudent("Kiss Anna", "/api/answer")).status, 403);
  assert.equal(await page.$eval("#reveal", (s) => s.getAttribute("aria-checked")), "false");
  await page.click("#reveal");
  await page.waitForSelector('#reveal[aria-checked="true"]');
  const anna = await asStudent("Kiss Anna", "/api/answer");
  const bela = await asStudent("Nagy Béla", "/api/answer");
  assert.equal(anna.status, 200);
  assert.equal(bela.status, 200);
  const annaText = await anna.text();
  const belaAnswer = await bela.json();
  assert.notEqual(annaText, JSON.stringify(belaAnswer));
  assert.ok(!annaText.includes(String(belaAnswer.largest.value)), "nothing of Béla's answer reaches Anna");
  const annaLog = await (await asStudent("Kiss Anna", "/api/log")).json();
  assert.deepEqual(annaLog.measurements.map((m) => m.request_id), ["a1"]);
  assert.deepEqual(refused, []);
  await page.close();
});
