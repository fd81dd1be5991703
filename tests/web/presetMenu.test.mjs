// The preset menu's flyouts inside the window: every category's list of
// presets lies within the window, whatever the window's height and however
// many presets it holds, and its own scrolling brings every item into view
// where a click picks it.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { nativeCalls, nextFrames, pageSuite, WINDOW, WINDOW_OPEN } from "./pageHarness.mjs";

const withPage = pageSuite();

/** The factory categories with as many presets as the plug-in ships in each. */
const FACTORY_COUNTS = [["Featured", 5], ["Vocals", 4], ["Synth & Keys", 8], ["Guitar", 9], ["Bass", 6],
                        ["Drums & Percussion", 10], ["Pads & Ambient", 6], ["FX & Transitions", 10],
                        ["Characters", 5], ["Wildcards", 3]];
const FACTORY = FACTORY_COUNTS.flatMap(([category, count]) =>
  Array.from({ length: count }, (_, i) => ({ name: `${category} ${i + 1}`, category, factory: true })));

/** User presets; the last has a name longer than a save allows, as an imported file may have. */
const LONG_NAME = "An imported preset whose file name runs on and on, far longer than a name typed at a save could be";
const users = (count) => Array.from({ length: count }, (_, i) => ({
  name: i === count - 1 ? LONG_NAME : `Mine ${i + 1}`, category: "User", factory: false }));

/** Opens the page with the list shown in the menu, the window at its height, the menu open. */
async function openMenuWith(page, list, viewport) {
  await page.waitForFunction((n) => document.querySelectorAll("#pCatList .pItem").length === n, list.length);
  if (viewport.height !== WINDOW.height) {
    await page.click("#advBtn");  // the editor makes the window taller for the advanced panel
    await page.setViewportSize(viewport);
  }
  await nextFrames(page);
  await page.click("#pNameBtn");
  await nextFrames(page);
}

/**
 * Where a category's flyout lies, and the items that its own scrolling cannot
 * bring fully into view, inside the window, where a click would reach them.
 * The flyout is scrolled as a wheel would scroll it; nothing else moves.
 */
const flyoutReach = (page, row) => page.evaluate((r) => {
  const fly = document.querySelectorAll("#pCatList .pCat")[r].querySelector(".pFly");
  const { left, top, right, bottom } = fly.getBoundingClientRect();
  const unreachable = [];
  for (const item of fly.querySelectorAll(".pItem")) {
    fly.scrollTop = Math.max(0, item.offsetTop + item.offsetHeight - fly.clientHeight);
    const b = item.getBoundingClientRect();
    const shown = fly.getBoundingClientRect();
    const inFlyout = b.top >= shown.top + fly.clientTop - 0.5 &&
                     b.bottom <= shown.top + fly.clientTop + fly.clientHeight + 0.5;
    const inWindow = b.left >= 0 && b.top >= 0 && b.right <= innerWidth && b.bottom <= innerHeight;
    const hit = inWindow ? document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2) : null;
    if (!inFlyout || !inWindow || hit === null || hit.closest(".pItem") !== item)
      unreachable.push(item.dataset.name);
  }
  fly.scrollTop = 0;
  return { box: { left, top, right, bottom }, size: { width: innerWidth, height: innerHeight },
           pageScrolled: document.scrollingElement.scrollTop !== 0 || document.scrollingElement.scrollLeft !== 0,
           unreachable };
}, row);

/** Wheels a category's flyout to its end and clicks its last item there. */
async function clickLastItem(page, row) {
  const fly = page.locator("#pCatList .pCat").nth(row).locator(".pFly");
  const box = await fly.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, 40 * 200);
  await page.waitForFunction((r) => {
    const f = document.querySelectorAll("#pCatList .pCat")[r].querySelector(".pFly");
    return f.scrollTop + f.clientHeight >= f.scrollHeight - 1;
  }, row);
  const last = fly.locator(".pItem").last();
  const name = await last.getAttribute("data-name");
  const b = await last.boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  return name;
}

describe("preset menu flyouts", () => {
  for (const userCount of [0, 1, 16, 200])
    for (const viewport of [WINDOW, WINDOW_OPEN])
      test(`${userCount} user presets, ${viewport.height} px window: every flyout fits and reaches each item`,
           async () => {
        const list = [...FACTORY, ...users(userCount)];
        await withPage({ presets: { list } }, async (page) => {
          await openMenuWith(page, list, viewport);
          const categories = await page.$$eval("#pCatList .pCatName", (names) => names.map((n) => n.textContent));
          assert.equal(categories.length, userCount > 0 ? 11 : 10);
          const picked = [];
          for (let row = 0; row < categories.length; row++) {
            if (!(await page.$eval("#presetBar", (b) => b.classList.contains("open"))))
              await page.click("#pNameBtn");
            await page.locator("#pCatList .pCat").nth(row).locator(".pCatName").hover();
            await page.locator("#pCatList .pCat").nth(row).locator(".pFly").waitFor({ state: "visible" });
            const reach = await flyoutReach(page, row);
            const { box, size } = reach;
            const what = `${categories[row]} flyout at ${JSON.stringify(box)} in ${size.width} x ${size.height}`;
            assert.ok(box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height, what);
            assert.deepEqual(reach.unreachable, [], what);
            assert.equal(reach.pageScrolled, false);
            picked.push(await clickLastItem(page, row));
          }
          await page.waitForFunction((n) => window.__fakeNative.calls.filter((c) => c.name === "loadPreset").length === n,
                                     picked.length);
          assert.deepEqual((await nativeCalls(page, "loadPreset")).map((args) => args[0]), picked);
        });
      });
});
