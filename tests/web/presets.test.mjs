// The preset browser, A/B compare and undo in headless Chromium, against a
// fake of the native bridge that keeps a preset store as the editor does.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, nativeCalls, nextFrames, openPage } from "./pageHarness.mjs";
import { PARAMETERS } from "./parameters.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const factory = (name, category) => ({ name, category, factory: true });
const user = (name, category = "User") => ({ name, category, factory: false });

const LIST = [
  factory("808 Vibrato", "Bass"),
  factory("Kick-Off", "Featured"),
  factory("Long Ball", "Featured"),
  factory("Odd One", "Test"),
  user("Blank", ""),
  user("My Groove"),
];

/** Opens the page with a preset store and waits until the browser shows the list. */
async function started(options = {}) {
  const opened = await openPage(browser, { presets: { list: LIST }, ...options });
  await opened.page.waitForFunction(() => window.Juce !== undefined);
  await opened.page.waitForFunction(() => document.querySelectorAll("#pCatList .pItem").length > 0 ||
                                          window.__fakeNative.calls.some((c) => c.name === "getPresetList"));
  await nextFrames(opened.page);
  return opened;
}

const menuRows = (page) => page.$$eval("#pCatList .pCat", (rows) => rows.map((r) => ({
  category: r.querySelector(".pCatName").textContent,
  names: [...r.querySelectorAll(".pItem .pName")].map((n) => n.textContent),
})));

const openMenu = (page) => page.click("#pNameBtn");
const isOpen = (page) => page.$eval("#presetBar", (b) => b.classList.contains("open"));
/** Waits until every load and save has been answered and the current name asked for
    again (the page changes the name it shows only on the answer). */
async function settled(page) {
  await page.waitForFunction(() => {
    const names = window.__fakeNative.calls.map((c) => c.name);
    const actions = names.filter((n) => n === "loadPreset" || n === "savePreset").length;
    return names.filter((n) => n === "getCurrentPreset").length >= actions + 1;
  });
  await nextFrames(page);
}

/** The name shown once the page has its answers. */
async function current(page) {
  await settled(page);
  return page.textContent("#pCur");
}

/** Clicks a preset item in its category's flyout. */
async function clickItem(page, category, name) {
  const row = page.locator("#pCatList .pCat", { has: page.locator(".pCatName", { hasText: category }) }).first();
  await row.hover();
  await row.locator(".pItem", { hasText: name }).first().locator(".pName").click();
}

describe("preset browser", () => {
  test("groups by category in the fixed order, others after it, empty category among them", async () => {
    const { page, context, seen } = await started();
    try {
      assert.deepEqual(await menuRows(page), [
        { category: "Featured", names: ["Kick-Off", "Long Ball"] },
        { category: "Bass", names: ["808 Vibrato"] },
        { category: "User", names: ["My Groove"] },
        { category: "Test", names: ["Odd One"] },
        { category: "", names: ["Blank"] },
      ]);
      assert.equal(await current(page), "Kick-Off");
      const marked = await page.$$eval("#pCatList .pItem.on", (items) => items.map((i) => i.dataset.name));
      assert.deepEqual(marked, ["Kick-Off"]);
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("shows markup in preset and category names as plain text", async () => {
    const evil = "<img src=x onerror=window.__pwned=1>Boom";
    const { page, context, seen } = await started({
      presets: { list: [user(evil, "<b>Loud</b>")], current: evil } });
    try {
      await page.waitForFunction(() => document.querySelectorAll("#pCatList .pItem").length === 1);
      assert.deepEqual(await menuRows(page), [{ category: "<b>Loud</b>", names: [evil] }]);
      assert.equal(await current(page), evil);
      assert.equal(await page.$$eval("#pCatList .pName *, #pCatList .pCatName *, #pCur *", (e) => e.length), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.deepEqual(seen.outside, []);
    } finally {
      await context.close();
    }
  });

  test("an item click loads it, marks it and closes the menu", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      assert.equal(await isOpen(page), true);
      await clickItem(page, "Bass", "808 Vibrato");
      assert.deepEqual(await nativeCalls(page, "loadPreset"), [["808 Vibrato"]]);
      assert.equal(await current(page), "808 Vibrato");
      assert.equal(await isOpen(page), false);
      const marked = await page.$$eval("#pCatList .pItem.on", (items) => items.map((i) => i.dataset.name));
      assert.deepEqual(marked, ["808 Vibrato"]);
    } finally {
      await context.close();
    }
  });

  test("previous and next step through the menu's order and wrap", async () => {
    const { page, context } = await started();
    try {
      // menu order: Kick-Off, Long Ball, 808 Vibrato, My Groove, Odd One, Blank
      await page.click("#pNext");
      await page.click("#pNext");
      assert.equal(await current(page), "808 Vibrato");
      await page.click("#pPrev");
      await page.click("#pPrev");
      await page.click("#pPrev");
      assert.equal(await current(page), "Blank");
      await page.click("#pNext");
      assert.equal(await current(page), "Kick-Off");
      assert.deepEqual((await nativeCalls(page, "loadPreset")).map((p) => p[0]),
                       ["Long Ball", "808 Vibrato", "Long Ball", "Kick-Off", "Blank", "Kick-Off"]);
    } finally {
      await context.close();
    }
  });

  for (const [arrow, expected] of [["#pNext", "Kick-Off"], ["#pPrev", "Odd One"]]) {
    test(`with the current name not listed, ${arrow} loads ${expected}`, async () => {
      const { page, context } = await started({ presets: { list: LIST, current: "Default Setting" } });
      try {
        await page.waitForFunction(() => document.getElementById("pCur").textContent === "Default Setting");
        await page.click(arrow);
        assert.deepEqual(await nativeCalls(page, "loadPreset"), [[expected]]);
      } finally {
        await context.close();
      }
    });
  }

  test("saves a trimmed name, lists it under User and marks it", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await page.click("#pSaveAsBtn");
      assert.equal(await page.evaluate(() => document.activeElement.id), "pSaveName");
      assert.equal(await page.getAttribute("#pSaveName", "maxlength"), "40");
      await page.keyboard.type("  Night Drive  ");
      await page.keyboard.press("Enter");
      assert.deepEqual(await nativeCalls(page, "savePreset"), [["Night Drive"]]);
      assert.equal(await current(page), "Night Drive");
      assert.equal(await isOpen(page), false);
      await page.waitForFunction(() => [...document.querySelectorAll("#pCatList .pItem")]
        .some((i) => i.dataset.name === "Night Drive"));
      const rows = await menuRows(page);
      assert.deepEqual(rows.find((r) => r.category === "User").names, ["My Groove", "Night Drive"]);
      assert.equal(await page.$eval("#pSaveRow", (r) => r.classList.contains("on")), false);
    } finally {
      await context.close();
    }
  });

  test("a blank name saves nothing", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await page.click("#pSaveAsBtn");
      await page.fill("#pSaveName", "    ");
      await page.click("#pSaveBtn");
      assert.deepEqual(await nativeCalls(page, "savePreset"), []);
      assert.equal(await current(page), "Kick-Off");
    } finally {
      await context.close();
    }
  });

  test("a name the native side refused is not left showing", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await page.click("#pSaveAsBtn");
      await page.fill("#pSaveName", "../escape");
      await page.press("#pSaveName", "Enter");
      assert.deepEqual(await nativeCalls(page, "savePreset"), [["../escape"]]);
      await page.waitForFunction(() => document.getElementById("pCur").textContent === "Kick-Off");
    } finally {
      await context.close();
    }
  });

  // The native side answers {ok, message}: the name shown changes only on success, the
  // reason shows otherwise, and after every load the page asks for the current name again.
  const message = (page) => page.$eval("#pMsg", (m) => (m.classList.contains("on") ? m.textContent : ""));
  const failures = [
    { label: "a load of a file that is not a preset", act: (page) => clickItem(page, "User", "Broken"),
      call: "loadPreset", says: "not a SELMO preset" },
    { label: "a save under a factory name", call: "savePreset", says: "taken by a built-in preset",
      act: async (page) => {
        await page.click("#pSaveAsBtn");
        await page.fill("#pSaveName", "long ball");
        await page.press("#pSaveName", "Enter");
      } },
    { label: "a save on a full disk", call: "savePreset", says: "disk full", diskFull: true,
      act: async (page) => {
        await page.click("#pSaveAsBtn");
        await page.fill("#pSaveName", "Night Drive");
        await page.press("#pSaveName", "Enter");
      } },
  ];
  for (const { label, act, call, says, diskFull } of failures) {
    test(`${label} keeps the name shown and says why`, async () => {
      const { page, context } = await started({
        presets: { list: [...LIST, user("Broken")], current: "My Groove", unloadable: ["Broken"], diskFull } });
      try {
        await page.waitForFunction(() => document.getElementById("pCur").textContent === "My Groove");
        await openMenu(page);
        await act(page);
        await page.waitForFunction(() => document.getElementById("pMsg").classList.contains("on"));
        assert.match(await message(page), new RegExp(says));
        assert.equal((await nativeCalls(page, call)).length, 1);
        await page.waitForFunction((n) => window.__fakeNative.calls.filter((c) => c.name === "getCurrentPreset")
          .length === n, 2);
        assert.equal(await current(page), "My Groove");
        const marked = await page.$$eval("#pCatList .pItem.on", (items) => items.map((i) => i.dataset.name));
        assert.deepEqual(marked, ["My Groove"]);
        await openMenu(page); // opening the menu again puts the message away
        assert.equal(await message(page), "");
      } finally {
        await context.close();
      }
    });
  }

  test("a load that succeeds asks for the current name again; a failed delete says why", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await clickItem(page, "Featured", "Long Ball");
      await page.waitForFunction(() => window.__fakeNative.calls.filter((c) => c.name === "getCurrentPreset")
        .length === 2);
      const names = (await page.evaluate(() => window.__fakeNative.calls.map((c) => c.name)))
        .filter((n) => n === "loadPreset" || n === "getCurrentPreset");
      assert.deepEqual(names, ["getCurrentPreset", "loadPreset", "getCurrentPreset"]);
      assert.equal(await current(page), "Long Ball");
      assert.equal(await message(page), "");

      await page.evaluate(() => { window.__fakeNative.store.list = window.__fakeNative.store.list
        .filter((p) => p.name !== "My Groove"); }); // gone behind the page's back
      await openMenu(page);
      const row = page.locator("#pCatList .pCat", { has: page.locator(".pCatName", { hasText: "User" }) });
      await row.hover();
      await row.locator(".pItem").hover();
      await row.locator(".pTrash").click();
      await page.waitForFunction(() => document.getElementById("pMsg").classList.contains("on"));
      assert.match(await message(page), /could not be deleted/);
    } finally {
      await context.close();
    }
  });

  test("an import the native side refused later says why with the list", async () => {
    const { page, context, seen } = await started();
    try {
      await page.evaluate(() => window.__fakeNative.emit("presetListUpdated",
        { presets: window.__fakeNative.store.list, message: "Not imported: the file is too large to be a preset." }));
      await page.waitForFunction(() => document.getElementById("pMsg").classList.contains("on"));
      assert.match(await message(page), /too large/);
      assert.equal(await current(page), "Kick-Off");
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("only user presets can be deleted, with one click and without loading", async () => {
    const { page, context } = await started();
    try {
      const trash = await page.$$eval("#pCatList .pItem", (items) =>
        items.map((i) => [i.dataset.name, i.querySelector(".pTrash") !== null]));
      assert.deepEqual(trash, [["Kick-Off", false], ["Long Ball", false], ["808 Vibrato", false],
                               ["My Groove", true], ["Odd One", false], ["Blank", true]]);
      assert.equal(await page.getAttribute("#pCatList .pTrash", "title"), "Delete preset");

      await openMenu(page);
      const row = page.locator("#pCatList .pCat", { has: page.locator(".pCatName", { hasText: "User" }) });
      await row.hover();
      await row.locator(".pItem").hover();
      await row.locator(".pTrash").click();
      assert.deepEqual(await nativeCalls(page, "deletePreset"), [["My Groove"]]);
      assert.deepEqual(await nativeCalls(page, "loadPreset"), []);
      await page.waitForFunction(() => ![...document.querySelectorAll("#pCatList .pItem")]
        .some((i) => i.dataset.name === "My Groove"));
      assert.equal(await current(page), "Kick-Off");
      assert.equal(await isOpen(page), true);
    } finally {
      await context.close();
    }
  });

  test("Default Setting loads the defaults and is marked", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await page.click("#pDefaultBtn");
      assert.deepEqual(await nativeCalls(page, "loadPreset"), [["Default Setting"]]);
      assert.equal(await current(page), "Default Setting");
      assert.equal(await page.$eval("#pDefaultBtn", (b) => b.classList.contains("on")), true);
      assert.equal(await page.$$eval("#pCatList .pItem.on", (i) => i.length), 0);
    } finally {
      await context.close();
    }
  });

  test("export and import ask the native side and keep the menu open; a click outside closes it", async () => {
    const { page, context } = await started();
    try {
      await openMenu(page);
      await page.click("#pExportBtn");
      await page.click("#pImportBtn");
      assert.deepEqual(await nativeCalls(page, "exportPreset"), [[]]);
      assert.deepEqual(await nativeCalls(page, "importPreset"), [[]]);
      assert.equal(await isOpen(page), true);
      await page.mouse.click(400, 300);
      assert.equal(await isOpen(page), false);
    } finally {
      await context.close();
    }
  });

  test("an answer that is not a list shows an empty menu and the arrows do nothing", async () => {
    const { page, context, seen } = await started({ presets: undefined, results: { getPresetList: { presets: 1 } } });
    try {
      assert.deepEqual(await menuRows(page), []);
      await page.click("#pNext");
      assert.deepEqual(await nativeCalls(page, "loadPreset"), []);
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });
});

//==============================================================================
/** Opens the page on a controllable clock and lets the history take its first snapshots. */
async function historyReady(options = {}) {
  const opened = await started({ clock: true, ...options });
  await opened.page.clock.fastForward(600);
  await nextFrames(opened.page);
  return opened;
}

/** Moves a slider as a knob does, through its relay state. */
const setSlider = (page, id, value) =>
  page.evaluate(([i, v]) => window.Juce.getSliderState(i).setNormalisedValue(v), [id, value]);
const sliderValue = (page, id) => page.evaluate((i) => window.Juce.getSliderState(i).getNormalisedValue(), id);
const nativeValue = (page, id) => page.evaluate((i) => window.__fakeNative.valueOf(i), id);
const disabled = (page, sel) => page.$eval(sel, (b) => b.disabled);

/** Lets the relays answer and the quiet time run out. */
async function settle(page, ms = 400) {
  await nextFrames(page);
  await page.clock.fastForward(ms);
  await nextFrames(page);
}

/** Undoes through the button and waits until the restore window has closed. */
async function clickAndSettle(page, sel) {
  await page.click(sel);
  await settle(page, 700);
}

describe("undo and redo", () => {
  test("start with both buttons disabled and faded", async () => {
    const { page, context } = await historyReady();
    try {
      assert.equal(await disabled(page, "#undoBtn"), true);
      assert.equal(await disabled(page, "#redoBtn"), true);
      assert.equal(await page.$eval("#undoBtn", (b) => getComputedStyle(b).opacity), "0.3");
      assert.equal(await page.getAttribute("#undoBtn", "title"), "Undo (\u2318Z)");
      assert.equal(await page.getAttribute("#redoBtn", "title"), "Redo (\u21E7\u2318Z)");
    } finally {
      await context.close();
    }
  });

  test("a change is one step; undo and redo move between the settings", async () => {
    const { page, context } = await historyReady();
    try {
      const spin0 = await sliderValue(page, "spin");
      await setSlider(page, "spin", 0.9);
      await settle(page);
      assert.equal(await disabled(page, "#undoBtn"), false);

      await clickAndSettle(page, "#undoBtn");
      assert.equal(await nativeValue(page, "spin"), -100 + 200 * spin0);
      assert.equal(await disabled(page, "#undoBtn"), true);
      assert.equal(await disabled(page, "#redoBtn"), false);

      await clickAndSettle(page, "#redoBtn");
      assert.ok(Math.abs((await nativeValue(page, "spin")) - 80) < 1e-9);
      assert.equal(await disabled(page, "#redoBtn"), true);
    } finally {
      await context.close();
    }
  });

  test("covers every parameter the editor announces, also one without a control", async () => {
    const extra = { kind: "slider", id: "extraDepth", start: 0, end: 10, interval: 0.1, skew: 1, value: 2, label: "" };
    const { page, context } = await historyReady({ parameters: [...PARAMETERS, extra] });
    try {
      await setSlider(page, "extraDepth", 0.9);
      await settle(page);
      await clickAndSettle(page, "#undoBtn");
      assert.ok(Math.abs((await nativeValue(page, "extraDepth")) - 2) < 1e-9);
    } finally {
      await context.close();
    }
  });

  test("three moves within the quiet time make one step", async () => {
    const { page, context } = await historyReady();
    try {
      // Time stands still between the moves, so a slow machine cannot stretch them apart.
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 5000);
      for (const v of [0.6, 0.7, 0.8]) {
        await setSlider(page, "power", v);
        await page.clock.runFor(100);
      }
      await page.clock.runFor(400);
      await page.click("#undoBtn");
      await page.clock.runFor(700);
      assert.equal(await nativeValue(page, "power"), 45);
      assert.equal(await disabled(page, "#undoBtn"), true);
    } finally {
      await context.close();
    }
  });

  test("undo right after a change undoes that change", async () => {
    const { page, context } = await historyReady();
    try {
      // Time stands still between the steps, so a slow machine cannot let the
      // quiet time run out before the key is pressed.
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 5000);
      await setSlider(page, "mix", 0.2);
      await page.clock.runFor(100);
      assert.equal(await disabled(page, "#undoBtn"), true); // not recorded yet
      await page.keyboard.press("Control+z");
      await page.clock.runFor(700);
      assert.equal(await nativeValue(page, "mix"), 100);
    } finally {
      await context.close();
    }
  });

  test("keeps thirty steps: the first of thirty-one changes can no longer be undone", async () => {
    const { page, context } = await historyReady();
    try {
      for (let i = 1; i <= 31; ++i) {
        await setSlider(page, "color", i / 100);
        await settle(page);
      }
      for (let i = 0; i < 31; ++i)
        await page.keyboard.press("Control+z");
      await settle(page, 700);
      assert.ok(Math.abs((await nativeValue(page, "color")) - 1) < 1e-9);
      assert.equal(await disabled(page, "#undoBtn"), true);
    } finally {
      await context.close();
    }
  });

  test("selectors and switches are steps too; the keys redo with Shift+Z and Y", async () => {
    const { page, context } = await historyReady();
    try {
      await page.evaluate(() => window.Juce.getComboBoxState("keeper").setChoiceIndex(4));
      await settle(page);
      await page.evaluate(() => window.Juce.getToggleState("lowAnchor").setValue(true));
      await settle(page);
      await page.keyboard.press("Control+z");
      await page.keyboard.press("Control+z");
      await settle(page, 700);
      assert.equal(await nativeValue(page, "keeper"), 0);
      assert.equal(await nativeValue(page, "lowAnchor"), false);
      await page.keyboard.press("Control+Shift+z");
      await page.keyboard.press("Control+y");
      await settle(page, 700);
      assert.equal(await nativeValue(page, "keeper"), 1);
      assert.equal(await nativeValue(page, "lowAnchor"), true);
    } finally {
      await context.close();
    }
  });

  test("undo after loading a preset restores the previous settings", async () => {
    const { page, context } = await historyReady({
      presets: { list: LIST, values: { "Long Ball": { spin: 20, keeper: 0.25 } } } });
    try {
      await openMenu(page);
      await clickItem(page, "Featured", "Long Ball");
      await settle(page);
      assert.equal(await nativeValue(page, "spin"), 20);
      await page.keyboard.press("Control+z");
      await settle(page, 700);
      assert.equal(await nativeValue(page, "spin"), 50);
      assert.equal(await nativeValue(page, "keeper"), 0);
    } finally {
      await context.close();
    }
  });

  test("Ctrl+Z while typing a preset name does not undo", async () => {
    const { page, context } = await historyReady();
    try {
      await setSlider(page, "spin", 0.1);
      await settle(page);
      await openMenu(page);
      await page.click("#pSaveAsBtn");
      await page.keyboard.type("Draft");
      await page.keyboard.press("Control+z");
      await settle(page, 700);
      assert.ok(Math.abs((await nativeValue(page, "spin")) + 80) < 1e-9);
      assert.equal(await disabled(page, "#undoBtn"), false);
    } finally {
      await context.close();
    }
  });
});

describe("A/B compare", () => {
  test("each slot keeps its settings and a switch is no undo step", async () => {
    const { page, context } = await historyReady();
    try {
      assert.equal(await page.textContent("#abBtn"), "A");
      await setSlider(page, "spin", 1);
      await settle(page);

      await clickAndSettle(page, "#abBtn");
      assert.equal(await page.textContent("#abBtn"), "B");
      assert.equal(await nativeValue(page, "spin"), 50);

      // a change on B undoes back to B as it was switched to, not to A
      await setSlider(page, "loft", 0.9);
      await settle(page);
      await page.keyboard.press("Control+z");
      await settle(page, 700);
      assert.equal(await nativeValue(page, "spin"), 50);
      assert.equal(await nativeValue(page, "loft"), 0);
      await page.keyboard.press("Control+Shift+z");
      await settle(page, 700);

      await clickAndSettle(page, "#abBtn");
      assert.equal(await page.textContent("#abBtn"), "A");
      assert.equal(await nativeValue(page, "spin"), 100);
      assert.ok(Math.abs((await nativeValue(page, "loft")) - 80) > 1e-6, "A keeps its own loft");
    } finally {
      await context.close();
    }
  });

  test("COPY puts the live settings into the other slot", async () => {
    const { page, context } = await historyReady();
    try {
      await setSlider(page, "loft", 0.75);
      await settle(page);
      // Clicked and read in one step of the page, so a slow machine cannot let the label run out in between.
      const label = await page.$eval("#abCopyBtn", (button) => {
        button.click();
        return button.textContent;
      });
      assert.equal(label, "COPIED");
      await page.clock.fastForward(1000);
      assert.equal(await page.textContent("#abCopyBtn"), "COPY");

      await setSlider(page, "loft", 0);
      await settle(page);
      await clickAndSettle(page, "#abBtn");
      assert.equal(await nativeValue(page, "loft"), 50);
    } finally {
      await context.close();
    }
  });

  test("sits in the header as undo, redo, separator, A/B, COPY with its tooltips", async () => {
    const { page, context } = await historyReady();
    try {
      const order = await page.$$eval(".hdrR .histTools > *", (e) => e.map((x) => x.id || x.className));
      assert.deepEqual(order, ["undoBtn", "redoBtn", "histSep", "abBtn", "abCopyBtn"]);
      assert.equal(await page.getAttribute("#abBtn", "title"), "A/B compare");
      assert.equal(await page.getAttribute("#abCopyBtn", "title"), "Copy current settings into the other slot");
    } finally {
      await context.close();
    }
  });
});
