// The page and its help, as axe-core judges them, and the help's layout on a phone and on a
// desktop: every topic within reach and readable without scrolling sideways.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import { openPage, serveAndBrowse } from "./harness.mjs";

const run = serveAndBrowse();
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// The rules axe-core finds broken in the frame's document, each with how many elements break it
// and the first of them;
// every rule, or those of the tags given.
async function violations(frame, tags = null) {
  if (!(await frame.evaluate(() => Boolean(window.axe)))) await frame.evaluate(axeSource);
  return frame.evaluate(async (only) => {
    const options = { iframes: false, ...(only && { runOnly: { type: "tag", values: only } }) };
    const { violations: found } = await window.axe.run(document, options);
    return found.map((rule) => `${rule.id} ×${rule.nodes.length}: ${rule.nodes[0].html}`);
  }, tags);
}

// A topic is a page of the help book, shared with the desktop program's help viewer, and shown
// inside the help's frame, which is the page's landmark: it is held to the WCAG rules, not to
// axe-core's best practices of a page's landmarks.
const WCAG = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"];

async function openHelp(page) {
  await page.click("#Command4");
  await page.waitForSelector("#help[open]");
  await page.waitForFunction(() => document.querySelectorAll("#help-contents li").length > 1);
}

async function topicFrame(page) {
  const frame = await (await page.$("#help-topic")).contentFrame();
  await frame.waitForFunction(() => document.readyState === "complete" && document.title !== "");
  return frame;
}

// Each topic of the contents shown in turn, as a click on its entry shows it.
async function* everyTopic(page) {
  const count = await page.$$eval("#help-contents a", (links) => links.length);
  for (let k = 0; k < count; ++k) {
    const [link] = await page.$$(`#help-contents li:nth-child(${k + 1}) a`);
    const topic = await link.evaluate((a) => a.getAttribute("href"));
    await Promise.all([page.waitForFrame((f) => f.url().endsWith(topic)), link.click()]);
    yield { topic, frame: await topicFrame(page) };
  }
}

test("axe-core finds nothing wrong in the page, in either mode, nor in the help's tabs", async () => {
  const { page } = await openPage(run.browser, `${run.served.address}?kiserlet=sigma0-series.def`);
  assert.deepEqual(await violations(page.mainFrame()), [], "egyedi mérés");
  await page.click("#Option2");
  assert.deepEqual(await violations(page.mainFrame()), [], "mérési sorozat");
  await openHelp(page);
  for (const tab of ["#help-tab-contents", "#help-tab-index", "#help-tab-search"]) {
    await page.click(tab);
    assert.deepEqual(await violations(page.mainFrame()), [], tab);
  }
  await page.close();
});

test("axe-core finds no WCAG rule broken in any help topic", async () => {
  const { page } = await openPage(run.browser, run.served.address);
  await openHelp(page);
  for await (const { topic, frame } of everyTopic(page)) {
    assert.deepEqual(await violations(frame, WCAG), [], topic);
  }
  await page.close();
});

// Whether the document scrolls sideways, and the blocks (code, tables) wider than their box.
function sideways() {
  const root = document.documentElement;
  const wide = [...document.querySelectorAll("pre, table, code")]
    .filter((element) => element.scrollWidth > element.clientWidth + 1)
    .map((element) => element.textContent.slice(0, 30));
  return { scrolls: root.scrollWidth > root.clientWidth, wide };
}

for (const [width, height] of [[360, 640], [1280, 800]]) {
  test(`at ${width} px every contents entry is in sight and no topic scrolls sideways`, async () => {
    const { page } = await openPage(run.browser, run.served.address);
    await page.setViewport({ width, height });
    await openHelp(page);
    const covered = await page.evaluate(() => {
      const frame = document.getElementById("help-topic").getBoundingClientRect();
      return [...document.querySelectorAll("#help-contents a")].filter((link) => {
        const box = link.getBoundingClientRect();
        const overlaps = box.bottom > frame.top && box.top < frame.bottom &&
          box.right > frame.left && box.left < frame.right;
        return overlaps || box.width === 0;
      }).map((link) => link.textContent);
    });
    assert.deepEqual(covered, []);
    for await (const { topic, frame } of everyTopic(page)) {
      assert.deepEqual(await frame.evaluate(sideways), { scrolls: false, wide: [] }, topic);
    }
    await page.close();
  });
}

test("on a desktop the topic takes the room the contents leave", async () => {
  const { page } = await openPage(run.browser, run.served.address);
  await page.setViewport({ width: 1280, height: 800 });
  await openHelp(page);
  const width = await page.$eval("#help-topic", (frame) => frame.getBoundingClientRect().width);
  assert.ok(width >= 600, `${width} px`);
  await page.close();
});
