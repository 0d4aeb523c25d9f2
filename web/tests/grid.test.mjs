// The factor grid in a real browser: the value in a box is the value measured.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import {
  answerMessage, desktop, inputValue, measure, openPage, serveAndBrowse, typeValue,
} from "./harness.mjs";

const run = serveAndBrowse();
const sigma0 = () => `${run.served.address}?kiserlet=sigma0.def`;
const printed = (...values) =>
  desktop("measure", "--definition", join(run.served.folder, "sigma0.def"), ...values).trim();
const OUT_OF_RANGE = "A faktor értékének a fenti határokon belül kell lennie!";

test("a refused value gives way to the value taken before it, which is the one measured", async () => {
  const { page } = await openPage(run.browser, sigma0());
  await typeValue(page, "x2", "4800");
  assert.deepEqual(await answerMessage(page), { title: "Hibás adat", text: OUT_OF_RANGE });
  assert.equal(await inputValue(page, "x2"), "250");
  await page.waitForFunction(() => {
    const input = document.activeElement;
    return input.getAttribute("aria-label") === "x2" && input.selectionStart === 0 &&
      input.selectionEnd === input.value.length;
  });
  assert.equal(await measure(page), printed("13", "250", "42"));
  await page.close();
});

test("a text that is no number reads as 0, and 0 is checked against the range as any value", async () => {
  const { page } = await openPage(run.browser, sigma0());
  for (const text of ["", "abc", "1,", "Infinity", "NaN", "120.", "12abc", "1e999"]) {
    await typeValue(page, "x2", text);  // 210 to 490: 0 lies outside
    assert.deepEqual(await answerMessage(page), { title: "Hibás adat", text: OUT_OF_RANGE }, text);
    assert.equal(await inputValue(page, "x2"), "250", text);
    await typeValue(page, "x1", "5");
    await typeValue(page, "x1", text);  // 0 to 240: 0 lies inside
    assert.equal(await inputValue(page, "x1"), "0", text);
  }
  assert.equal(await measure(page), printed("0", "250", "42"));
  await page.close();
});

test("the first Enter enables Számol, also when it changes nothing or is refused", async () => {
  for (const text of ["13", "999"]) {
    const { page } = await openPage(run.browser, sigma0());
    assert.equal(await page.$eval("#Command1", (button) => button.disabled), true);
    await typeValue(page, "x1", text);
    if (text === "999") await answerMessage(page);
    assert.equal(await page.$eval("#Command1", (button) => button.disabled), false, text);
    await page.close();
  }
});
