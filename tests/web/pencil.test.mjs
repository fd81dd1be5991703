// The pencil editor: strokes resampled into the curve text, clear, lock, the
// DRAW/AUTO switch, and curves read back from the native side.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { hostSets, nativeCalls, nextFrames, writtenValues, HERO, pageSuite } from "./pageHarness.mjs";

const withPage = pageSuite();

const { W, H, G, FX, GX, DRAW_TOP } = HERO;
const canvasX = (x) => FX + (GX - FX) * x;
const canvasY = (y) => G - y * (G - DRAW_TOP);

/** Draws a stroke through canvas points with the mouse. */
async function stroke(page, points, stepsBetween = 8) {
  const b = await page.locator("#scope").boundingBox();
  const view = ([x, y]) => [b.x + x * b.width / W, b.y + y * b.height / H];
  const [x0, y0] = view(points[0]);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i < points.length; i++) {
    const [ax, ay] = view(points[i - 1]), [bx, by] = view(points[i]);
    for (let s = 1; s <= stepsBetween; s++)
      await page.mouse.move(ax + (bx - ax) * s / stepsBetween, ay + (by - ay) * s / stepsBetween);
  }
  await page.mouse.up();
}

const sentCurves = async (page) => (await nativeCalls(page, "setPencilCurve")).map((args) => args[0]);
const hidden = (page, id) => page.locator(id).evaluate((e) => e.classList.contains("hidden"));

/** Splits the curve text into its x and y values, checking the number form. */
function parseSent(text) {
  const numbers = text.split(",");
  assert.equal(numbers.length, 512);
  for (const n of numbers)
    assert.match(n, /^\d\.\d{4}$/);
  const xs = [], ys = [];
  for (let i = 0; i < 512; i += 2) {
    xs.push(Number(numbers[i]));
    ys.push(Number(numbers[i + 1]));
  }
  return { xs, ys };
}

describe("drawing", () => {
  test("a straight stroke sends one curve of 256 points with four decimals", async () => {
    await withPage({}, async (page) => {
      await page.click("#modeDraw");
      assert.deepEqual(await writtenValues(page, "pencilActive"), [true]);
      assert.equal(await hidden(page, "#drawHint"), false);
      await stroke(page, [[canvasX(0), canvasY(0.5)], [canvasX(1), canvasY(0.5)]], 40);
      const sent = await sentCurves(page);
      assert.equal(sent.length, 1);
      const { xs, ys } = parseSent(sent[0]);
      for (const y of ys)
        assert.ok(Math.abs(y - 0.5) < 0.01, `height ${y}`);
      for (let i = 1; i < 256; i++)
        assert.ok(xs[i] >= xs[i - 1], `x rises at ${i}`);
      // evenly spaced in the middle, the smoothing pulls the ends inward
      assert.ok(Math.abs(xs[128] - 128 / 255) < 0.01, `middle ${xs[128]}`);
      assert.ok(Math.abs(xs[0] - 1 / 255) < 0.003, `first ${xs[0]} is the mean of samples 0 to 2`);
      await nextFrames(page);
      assert.equal(await hidden(page, "#drawHint"), true);
      assert.equal(await hidden(page, "#clearBtn"), false);
      assert.equal(await hidden(page, "#lockBtn"), false);
    });
  });

  test("a click without movement sends nothing", async () => {
    await withPage({}, async (page) => {
      await page.click("#modeDraw");
      await stroke(page, [[canvasX(0.4), canvasY(0.4)]]);
      assert.deepEqual(await sentCurves(page), []);
      assert.equal(await hidden(page, "#drawHint"), false);
    });
  });

  test("a stroke that doubles back keeps both legs, and points off the play area land on its edges", async () => {
    await withPage({}, async (page) => {
      await page.click("#modeDraw");
      await stroke(page, [[canvasX(0.1), canvasY(0.2)], [canvasX(0.8), G + 30], [canvasX(0.3), 5]], 20);
      const { xs, ys } = parseSent((await sentCurves(page))[0]);
      const peak = xs.indexOf(Math.max(...xs));
      assert.ok(peak > 40 && peak < 215, `turn at ${peak}`);
      assert.ok(xs[255] < xs[peak] - 0.3, "x falls again after the turn");
      assert.ok(Math.min(...ys) === 0, "below the ground gives height 0");
      assert.ok(Math.max(...ys) === 1, "above the play area gives height 1");
    });
  });

  test("in AUTO the canvas takes no strokes", async () => {
    await withPage({}, async (page) => {
      await stroke(page, [[canvasX(0.1), canvasY(0.5)], [canvasX(0.5), canvasY(0.5)]]);
      assert.deepEqual(await sentCurves(page), []);
    });
  });
});

describe("clear and lock", () => {
  test("clear removes the curve; while locked no stroke starts and clear is gone", async () => {
    await withPage({}, async (page) => {
      await page.click("#modeDraw");
      await stroke(page, [[canvasX(0.1), canvasY(0.5)], [canvasX(0.6), canvasY(0.7)]]);
      await page.click("#lockBtn");
      assert.deepEqual(await writtenValues(page, "pencilLock"), [true]);
      assert.equal(await hidden(page, "#clearBtn"), true);
      assert.equal(await page.getAttribute("#lockBtn", "title"), "Unlock to redraw / clear");
      await stroke(page, [[canvasX(0.2), canvasY(0.2)], [canvasX(0.7), canvasY(0.3)]]);
      assert.equal((await sentCurves(page)).length, 1);
      await page.click("#lockBtn");
      await page.click("#clearBtn");
      assert.equal((await nativeCalls(page, "clearPencilCurve")).length, 1);
      assert.equal(await hidden(page, "#clearBtn"), true);
      assert.equal(await hidden(page, "#lockBtn"), true);
      assert.equal(await hidden(page, "#drawHint"), false);
    });
  });

  test("switching to AUTO keeps the curve for when DRAW comes back", async () => {
    await withPage({}, async (page) => {
      await page.click("#modeDraw");
      await stroke(page, [[canvasX(0.1), canvasY(0.5)], [canvasX(0.6), canvasY(0.7)]]);
      await page.click("#modeAuto");
      assert.deepEqual(await writtenValues(page, "pencilActive"), [true, false]);
      assert.equal(await hidden(page, "#lockBtn"), true);
      await page.click("#modeDraw");
      assert.equal(await hidden(page, "#lockBtn"), false);
      assert.equal((await nativeCalls(page, "clearPencilCurve")).length, 0);
    });
  });

  test("pencilActive from the host selects DRAW and hides the Wave group", async () => {
    await withPage({}, async (page) => {
      await hostSets(page, "toggle", "pencilActive", true);
      await nextFrames(page);
      assert.ok(await page.locator("#modeDraw").evaluate((b) => b.classList.contains("on")));
      assert.equal(await hidden(page, "#waveMini"), true);
      await hostSets(page, "toggle", "pencilActive", false);
      await nextFrames(page);
      assert.equal(await hidden(page, "#waveMini"), false);
    });
  });
});

describe("reading the stored curve", () => {
  // Observed through the keeper, who stands on the curve's x at the keeper position (64 %).
  const keeperLeft = (x) => 100 * canvasX(x) / W;
  const CASES = [
    { what: "a curve in range", text: "0.2,0.3,0.6,0.4", shown: true, x: 0.2 + 0.4 * 0.64 },
    { what: "values beyond 0..1 are clamped", text: "0.2,0.3,1.5,-2", shown: true, x: 0.2 + 0.8 * 0.64 },
    { what: "a text with a word in it gives no curve", text: "0.2,0.3,abc,0.4", shown: false, x: 0.64 },
    { what: "an odd count gives no curve", text: "0.1,0.2,0.3", shown: false, x: 0.64 },
    { what: "a single point gives no curve", text: "0.5,0.5", shown: false, x: 0.64 },
    { what: "an empty answer gives no curve", text: "", shown: false, x: 0.64 },
  ];
  for (const c of CASES)
    test(c.what, async () => {
      await withPage({ values: { pencilActive: true }, results: { getPencilCurve: c.text } }, async (page) => {
        await page.waitForTimeout(100);
        await nextFrames(page);
        assert.equal(await hidden(page, "#lockBtn"), !c.shown);
        const left = await page.locator("#keeperSel").evaluate((e) => parseFloat(e.style.left));
        assert.ok(Math.abs(left - keeperLeft(c.x)) < 0.05, `keeper at ${left}%, expected ${keeperLeft(c.x)}%`);
      });
    });

  test("with DRAW on at start the curve is asked for once: the switch's first value is no outside change", async () => {
    await withPage({ values: { pencilActive: true }, results: { getPencilCurve: "0.2,0.3,0.6,0.4" } }, async (page) => {
      // the switch's first value has arrived once DRAW shows as on
      await page.waitForFunction(() => document.getElementById("modeDraw").classList.contains("on"));
      await page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "getPencilCurve"));
      await nextFrames(page);
      assert.equal((await nativeCalls(page, "getPencilCurve")).length, 1);
      assert.equal(await hidden(page, "#lockBtn"), false);
    });
  });

  test("the curve is asked for once at start and again when the host turns DRAW on", async () => {
    await withPage({ results: { getPencilCurve: "0.2,0.3,0.6,0.4" } }, async (page) => {
      assert.equal((await nativeCalls(page, "getPencilCurve")).length, 1);
      await page.click("#modeDraw");
      await nextFrames(page);
      assert.equal((await nativeCalls(page, "getPencilCurve")).length, 1);
      await page.click("#modeAuto");
      await hostSets(page, "toggle", "pencilActive", true);
      await page.waitForFunction(() => window.__fakeNative.calls.filter((c) => c.name === "getPencilCurve").length === 2);
      await nextFrames(page);
      assert.equal(await hidden(page, "#lockBtn"), false);
    });
  });
});
