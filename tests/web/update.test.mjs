// The manual, the settings dialog and the update notice, in headless Chromium
// against a fake of the native bridge.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { answersDelivered, launchBrowser, nativeCalls, nextFrames, openPage } from "./pageHarness.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const NEWER = {
  checked: true,
  updateAvailable: true,
  currentVersion: "1.0.1",
  latestVersion: "1.0.2",
  updateUrl: "https://www.delka-audio.example/selmo/download",
  changelog: "Faster.",
};
const CURRENT = { ...NEWER, updateAvailable: false, latestVersion: "1.0.1" };

/** Opens the page, lets its start-up finish, and closes the context afterwards. */
async function withPage(options, body) {
  const opened = await openPage(browser, options);
  try {
    await answersDelivered(opened.page);
    await body(opened);
  } finally {
    await opened.context.close();
  }
}

const visible = (page, selector) => page.locator(selector).isVisible();

async function notice(page) {
  return {
    version: await page.textContent("#setVersionVal"),
    row: await page.evaluate(() => document.getElementById("setUpdateRow").classList.contains("on")),
    dot: await visible(page, "#setBtnDot"),
    text: await page.textContent("#setUpdateVer"),
  };
}

describe("update notice", () => {
  test("a newer version shows the version, the notice, the dot, and Download opens its page", async () => {
    await withPage({ results: { getUpdateStatus: NEWER } }, async ({ page, seen }) => {
      assert.deepEqual(await nativeCalls(page, "getUpdateStatus"), [[]]);
      assert.deepEqual(await notice(page), { version: "1.0.1", row: true, dot: true, text: "v1.0.2 available" });
      await page.click("#setBtn");
      assert.ok(await visible(page, "#setUpdateDl"));
      await page.click("#setUpdateDl");
      assert.deepEqual(await nativeCalls(page, "openURL"), [[NEWER.updateUrl]]);
      assert.deepEqual(seen.outside, []);
      assert.deepEqual(seen.errors, []);
    });
  });

  test("no newer version: the version only, no notice and no dot", async () => {
    await withPage({ results: { getUpdateStatus: CURRENT } }, async ({ page }) => {
      assert.deepEqual(await notice(page), { version: "1.0.1", row: false, dot: false, text: "" });
    });
  });

  const IGNORED = [
    { name: "an unanswered query", results: {}, answer: false },
    { name: "a void answer", results: { getUpdateStatus: null } },
    { name: "an array", results: { getUpdateStatus: [NEWER] } },
    { name: "a text", results: { getUpdateStatus: "1.0.2" } },
    { name: "a status without versions", results: { getUpdateStatus: { checked: true, updateAvailable: false } } },
    { name: "an available update without a latest version", results: { getUpdateStatus: { ...NEWER, currentVersion: "", latestVersion: "" } } },
  ];
  for (const c of IGNORED)
    test(`${c.name} leaves the rows as they were`, async () => {
      await withPage({ results: c.results, answer: c.answer }, async ({ page, seen }) => {
        assert.deepEqual(await notice(page), { version: "\u2014", row: false, dot: false, text: "" });
        assert.deepEqual(seen.errors, []);
      });
    });

  test("a later status from the editor shows and hides the notice again", async () => {
    await withPage({ results: { getUpdateStatus: CURRENT } }, async ({ page }) => {
      await page.waitForFunction(() => document.getElementById("setVersionVal").textContent === "1.0.1");
      await page.evaluate((s) => window.__fakeNative.pushUpdateStatus(s), { ...NEWER, latestVersion: "2.0.0" });
      assert.deepEqual(await notice(page), { version: "1.0.1", row: true, dot: true, text: "v2.0.0 available" });
      await page.evaluate((s) => window.__fakeNative.pushUpdateStatus(s), CURRENT);
      const hidden = await notice(page);
      assert.deepEqual([hidden.version, hidden.row, hidden.dot], ["1.0.1", false, false]);
    });
  });

  test("Download is wired once and opens the latest address", async () => {
    await withPage({ results: { getUpdateStatus: NEWER } }, async ({ page }) => {
      const second = "https://www.delka-audio.example/selmo/2";
      // The answer to the page's own query comes first; a loaded machine may delay it.
      await page.waitForFunction(() => document.getElementById("setUpdateVer").textContent === "v1.0.2 available");
      await page.evaluate((s) => window.__fakeNative.pushUpdateStatus(s), { ...NEWER, updateUrl: second });
      await page.click("#setBtn");
      await page.click("#setUpdateDl");
      assert.deepEqual(await nativeCalls(page, "openURL"), [[second]]);
    });
  });

  const REFUSED_URLS = ["", "http://www.delka-audio.example/selmo", "javascript:alert(1)", 42,
                        "https://x.example/" + "a".repeat(3000)];
  test("Download does nothing without an https address", async () => {
    await withPage({ results: { getUpdateStatus: NEWER } }, async ({ page }) => {
      await page.click("#setBtn");
      for (const updateUrl of REFUSED_URLS) {
        await page.evaluate((s) => window.__fakeNative.pushUpdateStatus(s), { ...NEWER, updateUrl });
        await page.click("#setUpdateDl");
      }
      assert.deepEqual(await nativeCalls(page, "openURL"), []);
    });
  });

  test("versions from outside are shown as text and cut short", async () => {
    const markup = "<img src=x onerror=window.__pwned=1>";
    const status = { ...NEWER, currentVersion: markup, latestVersion: "9.9.9" + "x".repeat(500) };
    await withPage({ results: { getUpdateStatus: status } }, async ({ page }) => {
      await page.waitForFunction(() => document.getElementById("setUpdateVer").textContent.startsWith("v9.9.9"));
      assert.equal(await page.textContent("#setVersionVal"), markup.slice(0, 32));
      assert.equal(await page.textContent("#setUpdateVer"), "v" + status.latestVersion.slice(0, 32) + " available");
      assert.equal(await page.evaluate(() => document.querySelectorAll("#setOv img").length), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
    });
  });
});

describe("dialogs", () => {
  const open = (page, id) => page.evaluate((i) => document.getElementById(i).classList.contains("on"), id);

  test("the header buttons open their dialogs; the close buttons and the backdrop close them", async () => {
    await withPage({}, async ({ page }) => {
      assert.equal(await page.getAttribute("#infoBtn", "title"), "How to Use");
      assert.equal(await page.getAttribute("#setBtn", "title"), "Settings");
      for (const [button, overlay, close] of [["#infoBtn", "infoOv", "#infoX"], ["#setBtn", "setOv", "#setX"]]) {
        assert.equal(await open(page, overlay), false);
        await page.click(button);
        assert.equal(await open(page, overlay), true);
        await page.click(`#${overlay} .modalBody`);  // inside the card
        assert.equal(await open(page, overlay), true);
        await page.click(close);
        assert.equal(await open(page, overlay), false);
        await page.click(button);
        await page.mouse.click(4, 4);  // the dimmed backdrop
        assert.equal(await open(page, overlay), false);
      }
    });
  });

  test("Escape closes whichever dialog is open and changes nothing otherwise", async () => {
    await withPage({}, async ({ page, seen }) => {
      await page.keyboard.press("Escape");
      assert.deepEqual([await open(page, "infoOv"), await open(page, "setOv")], [false, false]);
      await page.click("#infoBtn");
      await page.keyboard.press("Escape");
      assert.equal(await open(page, "infoOv"), false);
      await page.click("#setBtn");
      await page.keyboard.press("Escape");
      assert.equal(await open(page, "setOv"), false);
      assert.deepEqual(seen.errors, []);
    });
  });

  test("the dialogs work without any native side", async () => {
    await withPage({ bridge: false }, async ({ page, seen }) => {
      await page.click("#setBtn");
      assert.equal(await page.textContent("#setVersionVal"), "\u2014");
      await page.click("#linkWebsite");
      await page.click("#setX");
      await page.click("#infoBtn");
      assert.equal(await open(page, "infoOv"), true);
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.outside, []);
    });
  });
});

describe("settings", () => {
  test("rows, links and the About note", async () => {
    await withPage({ results: { getUpdateStatus: CURRENT } }, async ({ page, seen }) => {
      await page.click("#setBtn");
      const rows = await page.$$eval("#setOv .setRow", (rs) =>
        rs.filter((r) => getComputedStyle(r).display !== "none").map((r) => r.querySelector(".lbl").textContent));
      assert.deepEqual(rows, ["Version", "Manufacturer"]);
      assert.equal(await page.textContent("#setOv .setRow:nth-of-type(3) .val"), "Delka Audio");
      assert.equal(await page.getAttribute("#linkManual", "title"), "User Manual");
      assert.match(await page.textContent(".setAbout p"), /Delka Audio/);

      for (const id of ["#linkWebsite", "#linkManual", "#linkSupport"])
        await page.click(id);
      const opened = (await nativeCalls(page, "openURL")).map((args) => args[0]);
      assert.equal(opened.length, 3);
      assert.match(opened[0], /^https:\/\//);
      assert.match(opened[1], /^https:\/\//);
      assert.match(opened[2], /^mailto:/);
      assert.deepEqual(seen.outside, []);  // the links' own navigation is suppressed
      assert.equal(new URL(page.url()).pathname, "/");
    });
  });
});

describe("manual", () => {
  const shownTitles = (page) => page.$$eval(".manLang", (blocks) =>
    blocks.filter((b) => getComputedStyle(b).display !== "none")
      .map((b) => [b.dataset.lang, [...b.querySelectorAll(".manCard h3")].map((h) => h.textContent)]));

  const EN_TITLES = ["How SELMO Works", "What is SELMO", "Quick Start", "The Pitch", "Main Controls", "Trigger Modes",
                     "MOVE (Advanced \u00b7 MOD)", "SAVE (Advanced \u00b7 SAVE)", "Players", "Scenes & Coloration",
                     "Presets", "Tips"];

  test("opens in English with its twelve cards", async () => {
    await withPage({}, async ({ page }) => {
      await page.click("#infoBtn");
      assert.equal(await page.textContent("#infoTitle"), "How to Use \u00b7 SELMO");
      assert.deepEqual(await page.$$eval("#langSeg button", (bs) => bs.map((b) => [b.textContent, b.classList.contains("on")])),
                       [["EN", true], ["\u7e41\u4e2d", false], ["\ud55c", false], ["\u65e5", false]]);
      assert.deepEqual(await shownTitles(page), [["en", EN_TITLES]]);
    });
  });

  const LANGUAGES = [
    { button: "\u7e41\u4e2d", lang: "zh", cards: 11, has: ["\u9ad8\u968e\u8a2d\u5b9a (Advanced)", "\u9663\u5bb9\u540d\u55ae (The Squad)"] },
    { button: "\ud55c", lang: "ko", cards: 12, has: ["MOVE (\uace0\uae09 \u00b7 MOD)"] },
    { button: "\u65e5", lang: "ja", cards: 12, has: ["SAVE\uff08\u30a2\u30c9\u30d0\u30f3\u30b9 \u00b7 SAVE\uff09"] },
    { button: "EN", lang: "en", cards: 12, has: EN_TITLES },
  ];
  test("each language button shows only its own block", async () => {
    await withPage({}, async ({ page }) => {
      await page.click("#infoBtn");
      for (const l of LANGUAGES) {
        await page.click(`#langSeg button:text-is("${l.button}")`);
        const shown = await shownTitles(page);
        assert.equal(shown.length, 1);
        assert.equal(shown[0][0], l.lang);
        assert.equal(shown[0][1].length, l.cards, l.lang);
        for (const title of l.has)
          assert.ok(shown[0][1].includes(title), `${l.lang}: ${title}`);
        assert.deepEqual(await page.$$eval("#langSeg button.on", (bs) => bs.map((b) => b.textContent)), [l.button]);
      }
    });
  });

  test("every language shows the five illustrated panels, captioned", async () => {
    await withPage({}, async ({ page }) => {
      const strips = await page.$$eval(".howStrip", (ss) => ss.map((s) => ({
        lang: s.closest(".manLang").dataset.lang,
        drawings: s.querySelectorAll("figure svg").length,
        captions: [...s.querySelectorAll("figcaption")].map((c) => c.textContent),
      })));
      assert.deepEqual(strips.map((s) => [s.lang, s.drawings]), [["en", 5], ["zh", 5], ["ko", 5], ["ja", 5]]);
      assert.deepEqual(strips[0].captions, ["Pan", "Brightness", "Doppler", "Save", "Color \u00b7 Scene"]);
      for (const s of strips)
        assert.ok(s.captions.every((c) => c.length > 0), s.lang);
    });
  });

  test("a reloaded page opens the manual in English again", async () => {
    await withPage({}, async ({ page }) => {
      await page.click("#infoBtn");
      await page.click('#langSeg button[data-lang="ja"]');
      await page.reload({ waitUntil: "load" });
      await nextFrames(page);
      await page.click("#infoBtn");
      assert.deepEqual((await shownTitles(page)).map((s) => s[0]), ["en"]);
    });
  });

  test("the manual's cards sit in two columns inside a card at most 720 px wide", async () => {
    await withPage({}, async ({ page }) => {
      await page.click("#infoBtn");
      const card = await page.locator("#infoOv .modalCard").boundingBox();
      assert.equal(card.width, 720);
      const xs = await page.$$eval('.manLang.on .manCard:not(.span)', (cs) => [...new Set(cs.map((c) => Math.round(c.getBoundingClientRect().x)))]);
      assert.equal(xs.length, 2);
    });
  });
});
