// The page shell in headless Chromium against a fake of the native bridge.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { box, launchBrowser, nativeCalls, nextFrames, openPage, WINDOW, WINDOW_OPEN } from "./pageHarness.mjs";
import { PARAMETERS } from "./parameters.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

/** Opens the page and waits until its start-up has talked to the bridge. */
async function started(options = {}) {
  const opened = await openPage(browser, options);
  await opened.page.waitForFunction(() => window.Juce !== undefined);
  await nextFrames(opened.page);
  return opened;
}

const HEADER = ".hdr", HERO = "#scopeWrap", DECK = ".deck", STYLE_ROW = ".styleRow", ADV = "#advPanel";

describe("loading", () => {
  test("loads the six embedded resources and nothing else, without errors", async () => {
    const { page, context, seen } = await started();
    try {
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.consoleErrors, []);
      assert.deepEqual(seen.outside, []);
      const paths = new Set(seen.requests.map((u) => new URL(u).pathname));
      assert.deepEqual([...paths].sort(), ["/", "/assets/Comfortaa.woff2", "/assets/MuseoModerno.woff2",
                                          "/assets/delka-logo.png", "/check_native_interop.js", "/index.js"]);
    } finally {
      await context.close();
    }
  });

  test("the page is UTF-8 and its manual's text, written as text, reaches the page intact", async () => {
    const { page, context } = await started();
    try {
      const served = await page.evaluate(async () => {
        const response = await fetch("/");
        const bytes = new Uint8Array(await response.arrayBuffer());
        return { type: response.headers.get("content-type"), text: new TextDecoder("utf-8", { fatal: true }).decode(bytes),
                 charset: document.characterSet };
      });
      assert.equal(served.type, "text/html; charset=utf-8");
      assert.equal(served.charset, "UTF-8");
      const languages = await page.$$eval("#langSeg button", (bs) => bs.map((b) => b.textContent));
      assert.deepEqual(languages, ["EN", "繁中", "한", "日"]);
      for (const text of languages)
        assert.ok(served.text.includes(`>${text}</button>`), `"${text}" is written as text in the page`);
      assert.equal(await page.textContent("#infoTitle"), "How to Use · SELMO");
      const firstCaptions = await page.$$eval(".manLang", (blocks) =>
        blocks.map((b) => [b.dataset.lang, b.querySelector("figcaption").textContent]));
      assert.deepEqual(firstCaptions, [["en", "Pan"], ["zh", "聲相 (Pan)"], ["ko", "팬"], ["ja", "パン"]]);
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▴");
    } finally {
      await context.close();
    }
  });

  test("uses the shipped fonts and shows the logo at its drawn size", async () => {
    const { page, context } = await started();
    try {
      const fonts = await page.evaluate(() => ({
        display: document.fonts.check('700 15px "MuseoModerno"'),
        body: document.fonts.check('400 11px "Comfortaa"'),
        loaded: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family).sort(),
      }));
      assert.deepEqual(fonts.loaded, ["Comfortaa", "MuseoModerno"]);
      assert.ok(fonts.display && fonts.body);
      const logo = await page.evaluate(() => {
        const img = document.querySelector(".hdr img");
        return { w: img.naturalWidth, h: img.naturalHeight, shown: img.getBoundingClientRect().height, alt: img.alt };
      });
      assert.deepEqual(logo, { w: 329, h: 298, shown: 28, alt: "Delka Audio" });
    } finally {
      await context.close();
    }
  });

  test("runs without any native side and still lays out", async () => {
    const { page, context, seen } = await openPage(browser, { bridge: false });
    try {
      await nextFrames(page);
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.outside, []);
      assert.equal((await box(page, HERO)).height, 296);
      await page.click("#advBtn");
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▾");
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("keeps running when native calls are never answered", async () => {
    const { page, context, seen } = await started({ answer: false });
    try {
      await page.click("#advBtn");
      await nextFrames(page);
      assert.deepEqual(await nativeCalls(page, "setAdvOpen"), [[true]]);
      assert.equal(await page.textContent("#pCur"), "Kick-Off");
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });
});

describe("dropped files", () => {
  // A file dropped onto a web view is opened in place of the page; the page
  // must take the drop itself and do nothing with it, with or without a native side.
  for (const bridge of [true, false])
    test(`dragover and drop of a file are refused ${bridge ? "with" : "without"} the native side`, async () => {
      const { page, context, seen } = await openPage(browser, { bridge });
      try {
        await nextFrames(page);
        const refused = await page.evaluate(() => {
          const fire = (type, target) => {
            const files = new DataTransfer();
            files.items.add(new File(["<h1>not the plug-in</h1>"], "other.html", { type: "text/html" }));
            files.dropEffect = "copy";
            const event = new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true });
            target.dispatchEvent(event);
            return { type, prevented: event.defaultPrevented, effect: files.dropEffect };
          };
          return ["dragenter", "dragover", "drop"].map((type) => fire(type, document.getElementById("scope")));
        });
        // taken (so the web view does not open the file) and shown as not accepted
        assert.deepEqual(refused, [{ type: "dragenter", prevented: true, effect: "none" },
                                   { type: "dragover", prevented: true, effect: "none" },
                                   { type: "drop", prevented: true, effect: "none" }]);
        assert.deepEqual(seen.errors, []);
      } finally {
        await context.close();
      }
    });
});

describe("layout", () => {
  test("rows at 860 by 540", async () => {
    const { page, context } = await started();
    try {
      const rows = [];
      for (const sel of [HEADER, HERO, DECK, STYLE_ROW, ADV]) {
        const b = await box(page, sel);
        rows.push({ sel, y: b.y, h: b.height, w: b.width });
      }
      assert.deepEqual(rows.map((r) => r.h), [48, 296, 152, 44, 0]);
      assert.deepEqual(rows.map((r) => r.y), [0, 48, 344, 496, 540]);
      for (const r of rows)
        assert.equal(r.w, WINDOW.width, r.sel);
      const canvas = await box(page, "#scope");
      assert.deepEqual([canvas.width, canvas.height], [860, 296]);
      const size = await page.evaluate(() => [document.getElementById("scope").width, document.getElementById("scope").height]);
      assert.deepEqual(size, [1656, 620]);
    } finally {
      await context.close();
    }
  });

  test("the page never scrolls", async () => {
    const { page, context } = await started();
    try {
      const scroll = await page.evaluate(() => [document.documentElement.scrollHeight, document.documentElement.scrollWidth]);
      assert.deepEqual(scroll, [WINDOW.height, WINDOW.width]);
    } finally {
      await context.close();
    }
  });

  test("the preset bar stays centred whatever the header groups hold", async () => {
    const { page, context } = await started();
    try {
      const centre = async () => {
        const b = await box(page, "#presetBar");
        return b.x + b.width / 2;
      };
      assert.equal(await centre(), WINDOW.width / 2);
      await page.evaluate(() => {
        const extra = document.createElement("span");
        extra.textContent = "a much longer group of header items";
        document.querySelector(".hdrR").appendChild(extra);
      });
      assert.equal(await centre(), WINDOW.width / 2);
    } finally {
      await context.close();
    }
  });

  test("text selection is off except in text fields", async () => {
    const { page, context } = await started();
    try {
      const select = await page.evaluate(() => {
        const input = document.createElement("input");
        document.getElementById("deck").appendChild(input);
        const s = (el) => getComputedStyle(el).userSelect || getComputedStyle(el).webkitUserSelect;
        return { body: s(document.body), label: s(document.querySelector(".maker")), input: s(input) };
      });
      assert.deepEqual(select, { body: "none", label: "none", input: "text" });
    } finally {
      await context.close();
    }
  });
});

describe("advanced drawer", () => {
  test("opens and closes through setAdvOpen while the hero keeps its height", async () => {
    const { page, context, seen } = await started();
    try {
      const advh = () => page.evaluate(() => document.documentElement.style.getPropertyValue("--advh"));
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▴");

      await page.click("#advBtn");
      assert.deepEqual(await nativeCalls(page, "setAdvOpen"), [[true]]);
      await page.setViewportSize(WINDOW_OPEN);  // what the editor does for the call
      await nextFrames(page);
      assert.equal(await advh(), "230px");
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▾");
      assert.ok(await page.locator("#advBtn").evaluate((b) => b.classList.contains("on")));
      assert.equal((await box(page, HERO)).height, 296);
      assert.deepEqual([(await box(page, ADV)).y, (await box(page, ADV)).height], [540, 230]);

      await page.click("#advBtn");
      assert.deepEqual(await nativeCalls(page, "setAdvOpen"), [[true], [false]]);
      await page.setViewportSize(WINDOW);
      await nextFrames(page);
      assert.equal(await advh(), "0px");
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▴");
      assert.ok(!(await page.locator("#advBtn").evaluate((b) => b.classList.contains("on"))));
      assert.equal((await box(page, HERO)).height, 296);
      assert.equal((await box(page, ADV)).height, 0);
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("a reloaded page starts with the drawer closed", async () => {
    const { page, context } = await started();
    try {
      await page.click("#advBtn");
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => window.Juce !== undefined);
      await nextFrames(page);
      assert.equal(await page.textContent("#advBtn"), "ADVANCED ▴");
      assert.equal((await box(page, ADV)).height, 0);
    } finally {
      await context.close();
    }
  });
});

describe("scenes", () => {
  const accent = (page) => page.evaluate(() => {
    const s = getComputedStyle(document.documentElement);
    return ["--accent-scene", "--accent-scene-glow", "--accent-scene-name"].map((p) => s.getPropertyValue(p).trim());
  });
  const marked = (page) => page.$$eval("#bgSeg button.on", (bs) => bs.map((b) => b.textContent));

  test("starts at Noon", async () => {
    const { page, context } = await started();
    try {
      assert.deepEqual(await accent(page), ["#F2A03C", "242,160,60", "#c07a1e"]);
      assert.deepEqual(await marked(page), ["Noon"]);
    } finally {
      await context.close();
    }
  });

  // background has four choices: the relay's value is index / 3
  const CASES = [
    { value: 0, scene: "Dawn", want: ["#E8875E", "232,135,94", "#b96a42"] },
    { value: 2 / 3, scene: "Dusk", want: ["#E8721E", "232,114,30", "#bf6018"] },
    { value: 1, scene: "Night", want: ["#B5804A", "181,128,74", "#8a6034"] },
    { value: 2, scene: "Night", want: ["#B5804A", "181,128,74", "#8a6034"] },   // index 6, clamped
    { value: -1, scene: "Dawn", want: ["#E8875E", "232,135,94", "#b96a42"] },  // index -3, clamped
  ];
  for (const c of CASES)
    test(`background relay value ${c.value.toFixed(3)} shows ${c.scene}`, async () => {
      const { page, context } = await started();
      try {
        await page.evaluate((v) => window.__fakeNative.setRelayValue("__juce__comboBox", "background", v), c.value);
        await nextFrames(page);
        assert.deepEqual(await accent(page), c.want);
        assert.deepEqual(await marked(page), [c.scene]);
      } finally {
        await context.close();
      }
    });

  test("a scene button sets the background parameter and the accent", async () => {
    const { page, context } = await started();
    try {
      await page.click("#bgSeg button[data-v='3']");
      assert.deepEqual(await accent(page), ["#B5804A", "181,128,74", "#8a6034"]);
      const writes = await page.evaluate(() =>
        window.__fakeNative.relayWrites.filter((w) => w.id === "background" && w.eventType === "valueChanged"));
      assert.deepEqual(writes.map((w) => w.value), [1]);
      await nextFrames(page);
      assert.deepEqual(await marked(page), ["Night"]);
    } finally {
      await context.close();
    }
  });
});

describe("native side", () => {
  test("asks only for relays and functions the editor announced", async () => {
    const { page, context, seen } = await started();
    try {
      // the framework's library warns about any state or function the native side does not know
      assert.deepEqual(seen.consoleWarnings, []);
      const asked = await page.evaluate(() =>
        window.__fakeNative.relayWrites.filter((w) => w.eventType === "requestInitialUpdate").map((w) => w.id));
      assert.equal(asked.length, 38);
      assert.equal(new Set(asked).size, 38);
    } finally {
      await context.close();
    }
  });

  test("shows the current preset's name as text, never as markup", async () => {
    const name = "<img src=x onerror=window.__pwned=1>Sub";
    const { page, context, seen } = await started({ results: { getCurrentPreset: name } });
    try {
      await page.waitForFunction((n) => document.getElementById("pCur").textContent === n, name);
      assert.equal(await page.evaluate(() => document.querySelectorAll("#pCur *").length), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.deepEqual(seen.outside, []);
    } finally {
      await context.close();
    }
  });

  test("keeps the start name when the answer is not a name", async () => {
    const { page, context } = await started({ results: { getCurrentPreset: { name: "x" } } });
    try {
      await nextFrames(page);
      assert.equal(await page.textContent("#pCur"), "Kick-Off");
    } finally {
      await context.close();
    }
  });

  test("does not bind native functions the editor did not announce", async () => {
    const { page, context, seen } = await started({ functions: ["getCurrentPreset"] });
    try {
      await page.click("#advBtn");
      await nextFrames(page);
      assert.deepEqual(await page.evaluate(() => window.__fakeNative.calls.map((c) => c.name)), ["getCurrentPreset"]);
      assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue("--advh")), "230px");
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("takes viz and auto events of any shape without errors", async () => {
    const { page, context, seen } = await started();
    try {
      await page.evaluate(() => {
        const f = window.__fakeNative;
        for (const v of [0.5, -1, [0.25], { value: 0.75 }, null, "x", {}])
          f.emit("viz", v);
        for (const a of [{ spin: 10, loft: -5, keeper: 64, saved: true, delaySec: 0.3 }, null, 3, [1], { saved: 1 }])
          f.emit("auto", a);
      });
      await nextFrames(page);
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });
});

describe("failures", () => {
  test("a relay read that throws is reported once and the page keeps drawing", async () => {
    const { page, context, seen } = await started();
    try {
      await page.evaluate(() => {
        window.Juce.getSliderState("spin").getScaledValue = () => {
          throw new Error("relay broken");
        };
      });
      for (let i = 0; i < 3; i++)
        await nextFrames(page);
      assert.equal(seen.consoleErrors.length, 1);
      assert.match(seen.consoleErrors[0], /reading spin/);
      assert.deepEqual(seen.errors, []);
    } finally {
      await context.close();
    }
  });

  test("a control whose relay the editor did not announce is reported; the rest of the page starts", async () => {
    const parameters = PARAMETERS.filter((p) => p.id !== "keeper");
    const { page, context, seen } = await started({ parameters });
    try {
      assert.equal(seen.consoleErrors.length, 1);
      assert.match(seen.consoleErrors[0], /starting the selectors.*"keeper"/);
      assert.deepEqual(seen.errors, []);
      await page.click("#advBtn");
      assert.deepEqual(await nativeCalls(page, "setAdvOpen"), [[true]]);
      assert.equal(await page.evaluate(() => typeof window.__DELKA_VERSION__), "function");
    } finally {
      await context.close();
    }
  });
});
