// The hero canvas: the flight drawn from the "viz" and "auto" events, the
// scenes' colours, keeper drag, reduced motion, the hidden page and the scene
// at rest.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { answersDelivered, drag, hostSets, nextFrames, relayWrites, WINDOW_OPEN,
         writtenValues, HERO, pageSuite } from "./pageHarness.mjs";

const withPage = pageSuite();

const { W, H, G, FX, GX, DRAW_TOP } = HERO;

/** Where the flight puts the ball for spin, loft and power as fractions (loft 0 here). */
function ballAt(u, spin, power) {
  const x = u - spin * u * (1 - u);
  const y = Math.sin(Math.PI * u);
  return { x: FX + (GX - FX) * x, y: G - power * y * (G - DRAW_TOP), r: 8 + u * (6 + 12 * power) };
}

/**
 * The hero's pixels (r, g, b) at canvas coordinates, as shown: the big canvas
 * with the moving parts' small canvases laid over it in page order.
 */
function pixels(page, points) {
  return page.evaluate((pts) => {
    const scope = document.getElementById("scope");
    const shown = document.createElement("canvas");
    shown.width = scope.width;
    shown.height = scope.height;
    const ctx = shown.getContext("2d");
    ctx.drawImage(scope, 0, 0);
    for (const sprite of scope.parentNode.querySelectorAll(".heroSprite"))
      if (!sprite.hidden && sprite.heroBox)
        ctx.drawImage(sprite, sprite.heroBox[0], sprite.heroBox[1]);
    return pts.map(([x, y]) => Array.from(ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
  }, points);
}

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
function assertColour(actual, expected, tolerance, what) {
  for (let i = 0; i < 3; i++)
    assert.ok(Math.abs(actual[i] - expected[i]) <= tolerance, `${what}: ${actual} is not ${expected}`);
}
const isDark = (p) => p[0] + p[1] + p[2] < 3 * 60;
const isWhite = (p) => p[0] > 235 && p[1] > 235 && p[2] > 235;

/** Sends a flight position and display values as the editor's timer would, then lets two frames draw. */
async function fly(page, position, auto) {
  await page.evaluate(({ position, auto }) => {
    window.__fakeNative.emit("viz", position);
    if (auto)
      window.__fakeNative.emit("auto", auto);
  }, { position, auto });
  await nextFrames(page);
}

/** View coordinates of a canvas point. */
async function viewPoint(page, x, y) {
  const b = await page.locator("#scope").boundingBox();
  return { x: b.x + x * b.width / W, y: b.y + y * b.height / H };
}

/** Counts the page's animation frame requests from now on. */
const countFrameRequests = (page) => page.evaluate(() => {
  window.__frameRequests = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    window.__frameRequests++;
    return request(callback);
  };
});

/** Resolves once the page has asked for no frame over several checks in a row. */
const settled = (page) => page.waitForFunction(() => {
  const quiet = window.__frameRequests === window.__lastFrameRequests;
  window.__lastFrameRequests = window.__frameRequests;
  window.__quietChecks = quiet ? (window.__quietChecks || 0) + 1 : 0;
  return window.__quietChecks >= 5;
}, null, { polling: 100, timeout: 60000 });

describe("flight", () => {
  // Top-left corner shows the sky, bottom-left the ground; the ball sits where the flight puts it.
  const SCENES = [
    { index: 0, name: "Dawn", sky: "#9FB0D4", ground: "#D9CBB0" },
    { index: 1, name: "Noon", sky: "#6FB0E8", ground: null },
    { index: 2, name: "Dusk", sky: "#151E33", ground: "#20301c", skyTolerance: 8 },  // its wide glow reaches the corner
    { index: 3, name: "Night", sky: "#0A1F3A", ground: "#0A1F3A" },
  ];
  for (const s of SCENES)
    test(`${s.name}: scene colours and the ball at viz 0.5`, async () => {
      await withPage({ values: { background: s.index } }, async (page) => {
        await fly(page, 0.5, { spin: 50, loft: 0, keeper: 64, saved: false, delaySec: 0 });
        const ball = ballAt(0.5, 0.5, 0.45);
        const [sky, ground, centre, face, away] = await pixels(page, [
          [4, 4], [8, H - 6], [ball.x, ball.y], [ball.x, ball.y + 0.75 * ball.r], [ball.x + 3 * ball.r, ball.y]]);
        assertColour(sky, hex(s.sky), s.skyTolerance || 4, "sky");
        if (s.ground)
          assertColour(ground, hex(s.ground), 6, "ground");
        else
          assert.ok(ground[1] > ground[0] && ground[1] > ground[2], `Noon's ground is green: ${ground}`);
        assert.ok(isDark(centre), `pentagon at the ball's centre: ${centre}`);
        assert.ok(isWhite(face), `white ball face: ${face}`);
        assert.ok(!isWhite(away), `no ball beside it: ${away}`);
      });
    });

  test("with Striker Chaos the path bends by the effective spin from auto", async () => {
    await withPage({ values: { strikerChaos: 40 } }, async (page) => {
      await fly(page, 0.5, { spin: -50, loft: 0, keeper: 64, saved: false, delaySec: 0 });
      const effective = ballAt(0.5, -0.5, 0.45), knob = ballAt(0.5, 0.5, 0.45);
      const [here, there] = await pixels(page, [[effective.x, effective.y + 0.75 * effective.r],
                                                [knob.x, knob.y + 0.75 * knob.r]]);
      assert.ok(isWhite(here), `ball at the effective spin: ${here}`);
      assert.ok(!isWhite(there), `not at the knob's spin: ${there}`);
    });
  });

  test("a saved flight stops the ball at the keeper and the next viz moves it on only when unsaved", async () => {
    await withPage({ values: { save: 60 } }, async (page) => {
      await fly(page, 0.3, null);
      await fly(page, 0.85, { spin: 50, loft: 0, keeper: 64, saved: true, delaySec: 0.3 });
      const keeper = ballAt(0.64, 0.5, 0.45), onward = ballAt(0.85, 0.5, 0.45);
      const [atKeeper, atOnward] = await pixels(page, [[keeper.x, keeper.y], [onward.x, onward.y + 0.75 * onward.r]]);
      assert.ok(isDark(atKeeper), `caught ball at the keeper: ${atKeeper}`);
      assert.ok(!isWhite(atOnward), `no ball further on: ${atOnward}`);
    });
  });

  test("in Kick mode without a flight the ball rests at the kick point", async () => {
    await withPage({ values: { mode: 1 } }, async (page) => {
      await page.waitForTimeout(300);
      const rest = ballAt(0, 0.5, 0.45);
      const [centre] = await pixels(page, [[rest.x, rest.y]]);
      assert.ok(isDark(centre), `ball at rest: ${centre}`);
    });
  });
});

describe("motion", () => {
  // Without viz events the ball runs on by itself in Move, unless reduced motion is asked for.
  const CASES = [
    { reducedMotion: "reduce", standsStill: true },
    { reducedMotion: "no-preference", standsStill: false },
  ];
  for (const c of CASES)
    test(`reduced motion ${c.reducedMotion}: ball ${c.standsStill ? "stands" : "moves"}`, async () => {
      await withPage({ reducedMotion: c.reducedMotion }, async (page) => {
        await page.waitForTimeout(600);
        const start = ballAt(0, 0.5, 0.45);
        const [centre] = await pixels(page, [[start.x, start.y]]);
        assert.equal(isDark(centre), c.standsStill, `pixel at the kick point: ${centre}`);
      });
    });

  test("draws nothing while the page is hidden and resumes when shown", async () => {
    await withPage({}, async (page) => {
      await fly(page, 0.2, null);
      const hide = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      await hide(true);
      await nextFrames(page);
      const later = ballAt(0.7, 0.5, 0.45);
      await fly(page, 0.7, null);
      await page.waitForTimeout(100);
      assert.ok(!isWhite((await pixels(page, [[later.x, later.y + 0.75 * later.r]]))[0]), "no frame while hidden");
      await hide(false);
      await nextFrames(page);
      assert.ok(isWhite((await pixels(page, [[later.x, later.y + 0.75 * later.r]]))[0]), "drawn again when shown");
    });
  });
});

describe("at rest", () => {
  // In Kick mode without a flight nothing moves, so no frame is asked for;
  // whatever changes the picture must still wake the drawing.
  const WAKES = [
    { what: "a flight position", act: (page) => fly(page, 0.5, null),
      check: async (page) => {
        const ball = ballAt(0.5, 0.5, 0.45);
        assert.ok(isWhite((await pixels(page, [[ball.x, ball.y + 0.75 * ball.r]]))[0]), "ball drawn at 0.5");
      } },
    { what: "a scene chosen by the host", act: (page) => hostSets(page, "combo", "background", 3),
      check: async (page) => assertColour((await pixels(page, [[4, 4]]))[0], hex("#0A1F3A"), 4, "Night sky") },
    { what: "a keeper position set by the host", act: (page) => hostSets(page, "slider", "keeperPos", 30),
      check: async (page) => {
        const left = await page.locator("#keeperSel").evaluate((e) => parseFloat(e.style.left));
        assert.ok(Math.abs(left - 100 * (FX + (GX - FX) * 0.3) / W) < 0.05, `keeper selector at ${left}%`);
      } },
  ];
  for (const c of WAKES)
    test(`asks for no frames, and ${c.what} draws again`, async () => {
      await withPage({ values: { mode: 1 } }, async (page) => {
        await answersDelivered(page);
        await countFrameRequests(page);
        await settled(page);
        await c.act(page);
        await nextFrames(page);
        await c.check(page);
        await settled(page);
      });
    });
});

describe("frames that redraw only what moved", () => {
  // What a flight drew must be gone once the scene is back at rest: the pixels
  // where the ball flew and where "SAVE!" stood are as they were before it.
  const SAVE_AT = ballAt(0.64, 0.5, 0.45), BALL_AT = ballAt(0.5, 0.5, 0.45), FLASH_AT = { x: FX + 8, y: G - 14 };
  const CASES = [
    { what: "the ball", values: {}, flights: [0.5], points: [[BALL_AT.x, BALL_AT.y + 12]] },
    { what: "the kick flash", values: {}, flights: [0.02],
      points: [[FLASH_AT.x + 12, FLASH_AT.y - 12], [FLASH_AT.x - 2, FLASH_AT.y - 16], [FLASH_AT.x + 16, FLASH_AT.y + 8]] },
    { what: "the \"SAVE!\" label", values: { save: 60 }, flights: [0.3, 0.85],
      points: [-40, -20, 0, 20, 40].map((dx) => [SAVE_AT.x + dx, SAVE_AT.y - 64]) },
  ];
  for (const c of CASES)
    test(`${c.what} leaves no trace`, async () => {
      await withPage({ values: { mode: 1, background: 3, ...c.values } }, async (page) => {
        await answersDelivered(page);
        const before = await pixels(page, c.points);
        for (const position of c.flights)
          await fly(page, position, null);
        const during = await pixels(page, c.points);
        assert.ok(during.some((p, i) => p.some((v, k) => Math.abs(v - before[i][k]) > 30)), `${c.what} drawn`);
        await fly(page, -1, null);
        const after = await pixels(page, c.points);
        after.forEach((p, i) => assertColour(p, before[i], 2, `${c.what} gone at ${c.points[i]}`));
      });
    });
});

describe("the big canvas during a flight", () => {
  /** Counts from now on the drawing calls made on the big canvas's context. */
  const countBigCanvasDraws = (page) => page.evaluate(() => {
    window.__bigCanvasDraws = 0;
    const ctx = document.getElementById("scope").getContext("2d");
    for (const name of ["drawImage", "fill", "stroke", "fillRect", "strokeRect", "clearRect", "fillText",
                        "strokeText", "putImageData"]) {
      const own = CanvasRenderingContext2D.prototype[name];
      ctx[name] = function (...args) {
        window.__bigCanvasDraws++;
        return own.apply(this, args);
      };
    }
  });
  const bigCanvasDraws = (page) => page.evaluate(() => window.__bigCanvasDraws);

  // The moving parts are drawn on small canvases of their own, so that each
  // frame damages a few small boxes; the big one changes only with the scene.
  const CASES = [
    { what: "a flight leaves it alone", act: async (page) => {
        for (const position of [0.1, 0.3, 0.5, 0.7, 0.9])
          await fly(page, position, null);
      }, redrawn: false },
    { what: "a new scene draws it", act: (page) => hostSets(page, "combo", "background", 3), redrawn: true },
  ];
  for (const c of CASES)
    test(c.what, async () => {
      await withPage({ values: { mode: 1 } }, async (page) => {
        await answersDelivered(page);
        await countBigCanvasDraws(page);
        await c.act(page);
        await nextFrames(page);
        assert.equal((await bigCanvasDraws(page)) > 0, c.redrawn, `${await bigCanvasDraws(page)} draws`);
      });
    });

  // Each small canvas must cover on the page the very pixels of the big one
  // that it stands for, at the same scale, or the figures would shift and blur.
  test("the small canvases lie over the big one pixel for pixel", async () => {
    await withPage({ values: { mode: 1, save: 60 } }, async (page) => {
      await answersDelivered(page);
      await fly(page, 0.8, null);
      const misplaced = await page.evaluate(() => {
        const scope = document.getElementById("scope");
        const r = scope.getBoundingClientRect();
        const sx = r.width / scope.width, sy = r.height / scope.height;
        const sprites = [...document.querySelectorAll(".heroSprite")].filter((s) => !s.hidden);
        return { shown: sprites.length, wrong: sprites.map((s) => {
          const b = s.getBoundingClientRect();
          const want = [r.left + s.heroBox[0] * sx, r.top + s.heroBox[1] * sy, s.width * sx, s.height * sy];
          return [b.left, b.top, b.width, b.height].some((v, k) => Math.abs(v - want[k]) > 0.5)
            ? `${s.heroBox}: ${[b.left, b.top, b.width, b.height]} not ${want}` : null;
        }).filter((w) => w !== null) };
      });
      assert.ok(misplaced.shown >= 5, `${misplaced.shown} small canvases shown`);
      assert.deepEqual(misplaced.wrong, []);
    });
  });
});

describe("moving parts on canvases that stay put", () => {
  /** Where each shown small canvas lies on the big one, by part. */
  const placesOf = (page) => page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll(".heroSprite")].filter((s) => !s.hidden && s.heroBox)
      .map((s) => [s.dataset.part, s.heroBox.join(",")])));

  // A canvas that moves damages the page where it lay and where it lies, and
  // a frame with too many damaged boxes repaints everything between the
  // striker and the keeper; the keeper bobbing and the ball running on a
  // little from frame to frame keep their canvases where they are.
  test("the keeper bobbing and the ball running on a little leave their canvases in place", async () => {
    await withPage({ values: { mode: 1 } }, async (page) => {
      await answersDelivered(page);
      await fly(page, 0.3, null);
      const first = await placesOf(page);
      assert.ok(first.keeper && first.ball, `keeper and ball shown: ${JSON.stringify(first)}`);
      for (const position of [0.305, 0.31, 0.315, 0.32]) {
        await fly(page, position, null);
        const now = await placesOf(page);
        assert.equal(now.keeper, first.keeper, `keeper's canvas at ${position}`);
        assert.equal(now.ball, first.ball, `ball's canvas at ${position}`);
      }
    });
  });

  /** The ball's canvas as shown on the big canvas's grid: "x,y:r,g,b,a" for each pixel with anything on it. */
  const ballPixels = (page) => page.evaluate(() => {
    const s = document.querySelector('.heroSprite[data-part="ball"]');
    const data = s.getContext("2d").getImageData(0, 0, s.width, s.height).data;
    const seen = [];
    for (let y = 0; y < s.height; y++)
      for (let x = 0; x < s.width; x++) {
        const i = 4 * (y * s.width + x);
        if (data[i + 3] > 0)
          seen.push(`${x + s.heroBox[0]},${y + s.heroBox[1]}:${data.slice(i, i + 4).join(",")}`);
      }
    return seen;
  });

  // Drawn in place, the ball and its trail must look as if drawn afresh,
  // with nothing left of where they were: the ball that ran on by small steps
  // matches the one drawn at once where it ended.
  test("the ball run on in place looks as the ball drawn afresh", async () => {
    const endsAt = async (positions) => {
      let pixels = null;
      await withPage({ values: { mode: 1 } }, async (page) => {
        await answersDelivered(page);
        for (const position of positions)
          await fly(page, position, null);
        pixels = await ballPixels(page);
      });
      return pixels;
    };
    const afresh = await endsAt([0.34]);
    const ranOn = await endsAt([0.3, 0.31, 0.32, 0.33, 0.34]);
    assert.ok(afresh.length > 100, `${afresh.length} pixels of the ball`);
    assert.deepEqual(ranOn, afresh);
  });
});

describe("the small canvases as shown", () => {
  /**
   * The largest difference, in levels of 255, between the hero as the page
   * shows it and the hero with its layers first combined into one canvas that
   * is laid out as the big one is, which is how a single canvas would look.
   */
  async function shownAgainstCombined(page) {
    const shown = await page.locator("#scopeWrap").screenshot();
    await page.evaluate(() => {
      const scope = document.getElementById("scope");
      const combined = document.createElement("canvas");
      combined.width = scope.width;
      combined.height = scope.height;
      combined.style.cssText = "position: absolute; inset: 0; width: 100%; height: 100%; display: block";
      const ctx = combined.getContext("2d");
      ctx.drawImage(scope, 0, 0);
      for (const sprite of document.querySelectorAll(".heroSprite")) {
        if (!sprite.hidden && sprite.heroBox)
          ctx.drawImage(sprite, sprite.heroBox[0], sprite.heroBox[1]);
        sprite.style.visibility = "hidden";
      }
      scope.after(combined);
    });
    const single = await page.locator("#scopeWrap").screenshot();
    return page.evaluate(async (urls) => {
      const images = await Promise.all(urls.map((url) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.src = url;
      })));
      const [a, b] = images.map((image) => {
        const c = document.createElement("canvas");
        c.width = image.width;
        c.height = image.height;
        const ctx = c.getContext("2d");
        ctx.drawImage(image, 0, 0);
        return ctx.getImageData(0, 0, c.width, c.height).data;
      });
      let largest = 0;
      for (let i = 0; i < a.length; i++)
        if ((i & 3) !== 3)
          largest = Math.max(largest, Math.abs(a[i] - b[i]));
      return largest;
    }, [shown, single].map((png) => "data:image/png;base64," + png.toString("base64")));
  }

  // The view resamples each canvas on its own; a small canvas that is not
  // resampled on the big one's grid shows its edges shifted, by up to half a
  // page pixel, which is a hundred levels and more on the figures' outlines.
  // Layers resampled on one grid differ only where a part's soft edge lies
  // over an edge of the scene, by a few levels.
  const CASES = [
    { what: "at the window's size", flights: [0.05], viewport: null },
    { what: "in a wider window, with the label and the trail", values: { save: 60 }, flights: [0.3, 0.72],
      viewport: { width: 1000, height: 600 } },
    { what: "after the window changed size with the scene at rest", flights: [0.45],
      viewport: { width: 1123, height: 611 }, resizeAfter: true },
  ];
  for (const c of CASES)
    test(c.what, async () => {
      await withPage({ values: { mode: 1, ...c.values } }, async (page) => {
        await answersDelivered(page);
        await countFrameRequests(page);
        if (c.viewport && !c.resizeAfter)
          await page.setViewportSize(c.viewport);
        for (const position of c.flights)
          await fly(page, position, null);
        if (c.resizeAfter) {
          await page.setViewportSize(c.viewport);
          await nextFrames(page);
        }
        // Both pictures must show the same frame: wait until nothing moves.
        await settled(page);
        const largest = await shownAgainstCombined(page);
        assert.ok(largest <= 20, `differs by ${largest} levels`);
      });
    });

  // The trail lies under the keeper and the ball over him. A low shot that
  // has passed an unsaved keeper leaves its trail across his legs, away from
  // the ball: there the trail shows under his limbs and nothing faint lies
  // over them.
  test("the trail passes under the keeper and only the ball over him", async () => {
    await withPage({ values: { mode: 1, power: 5, spin: 0, keeperPos: 50 } }, async (page) => {
      await answersDelivered(page);
      await fly(page, 0.6, null);
      const ball = ballAt(0.6, 0, 0.05);
      const found = await page.evaluate((ball) => {
        const sprites = [...document.querySelectorAll(".heroSprite")].filter((s) => !s.hidden && s.heroBox);
        const at = sprites.findIndex((s) => s.dataset.part === "keeper");
        const alphaOf = (s) => {
          const data = s.getContext("2d").getImageData(0, 0, s.width, s.height).data;
          return (x, y) => {
            const u = x - s.heroBox[0], v = y - s.heroBox[1];
            return u < 0 || v < 0 || u >= s.width || v >= s.height ? 0 : data[4 * (v * s.width + u) + 3];
          };
        };
        const keeper = sprites[at], keeperAlpha = alphaOf(keeper);
        const below = sprites.slice(0, at).map(alphaOf), above = sprites.slice(at + 1).map(alphaOf);
        let under = 0, over = 0;
        for (let y = keeper.heroBox[1]; y < keeper.heroBox[1] + keeper.height; y++)
          for (let x = keeper.heroBox[0]; x < keeper.heroBox[0] + keeper.width; x++) {
            if (keeperAlpha(x, y) < 255)
              continue;
            if (below.some((a) => a(x, y) > 0))
              under++;
            if (Math.hypot(x - ball.x, y - ball.y) > ball.r + 3 && above.some((a) => a(x, y) > 0))
              over++;
          }
        return { under, over };
      }, ball);
      assert.ok(found.under > 0, `the trail crosses the keeper: ${JSON.stringify(found)}`);
      assert.equal(found.over, 0);
    });
  });

  // A stroke being drawn lies over the striker, as the path does over the
  // kick flash: where it crosses his body it shows its light core.
  test("a stroke being drawn crosses over the striker", async () => {
    await withPage({ values: { mode: 1 } }, async (page) => {
      await answersDelivered(page);
      await page.click("#modeDraw");
      const sx = 0.11 * W, y = G - 57;
      const from = await viewPoint(page, sx - 70, y), to = await viewPoint(page, sx + 70, y);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++)
        await page.mouse.move(from.x + (to.x - from.x) * i / 12, from.y);
      await nextFrames(page);
      const [onBody, beside] = await pixels(page, [[sx - 3.5, y], [sx - 40, y]]);
      await page.mouse.up();
      assert.ok(onBody[0] > 180 && onBody[1] > 200 && onBody[2] > 220, `stroke over the striker: ${onBody}`);
      assert.ok(beside[0] > 180 && beside[1] > 200 && beside[2] > 220, `stroke beside the striker: ${beside}`);
    });
  });
});

describe("keeper drag", () => {
  const KEEPER_X = FX + (GX - FX) * 0.64;

  test("in Flight mode dragging the keeper sets keeperPos, without gesture messages, limited to 18..90 %", async () => {
    await withPage({}, async (page) => {
      const from = await viewPoint(page, KEEPER_X, G - 40);
      const to = await viewPoint(page, FX + (GX - FX) * 0.75, G - 40);
      await drag(page, from.x, from.y, to.x - from.x, 0);
      const values = await writtenValues(page, "keeperPos");
      assert.ok(values.length > 0);
      assert.ok(Math.abs(values.at(-1) - 75) < 0.3, `keeperPos ${values.at(-1)}`);
      const kinds = (await relayWrites(page, "keeperPos")).map((w) => w.eventType);
      assert.ok(!kinds.includes("sliderDragStarted"));

      const now = await viewPoint(page, FX + (GX - FX) * 0.75, G - 40);
      await drag(page, now.x, now.y, -800, 0);
      assert.equal((await writtenValues(page, "keeperPos")).at(-1), 18);
    });
  });

  test("in Free mode the keeper does not move", async () => {
    await withPage({ values: { saveTimeMode: 1 } }, async (page) => {
      const from = await viewPoint(page, KEEPER_X, G - 40);
      await drag(page, from.x, from.y, 60, 0);
      assert.deepEqual(await writtenValues(page, "keeperPos"), []);
    });
  });

  test("without a native side there is no keeper position to drag, and a drag fails nowhere", async () => {
    await withPage({ bridge: false }, async (page, seen) => {
      const from = await viewPoint(page, KEEPER_X, G - 40);
      await drag(page, from.x, from.y, 60, 0);
      await nextFrames(page);
      const left = await page.locator("#keeperSel").evaluate((e) => parseFloat(e.style.left));
      assert.ok(Math.abs(left - 100 * KEEPER_X / W) < 0.05, `keeper moved to ${left}%`);
      assert.deepEqual(seen.consoleErrors, []);
    });
  });

  test("the hero keeper selector follows the keeper", async () => {
    await withPage({}, async (page) => {
      await hostSets(page, "slider", "keeperPos", 30);
      await nextFrames(page);
      const left = await page.locator("#keeperSel").evaluate((e) => parseFloat(e.style.left));
      assert.ok(Math.abs(left - 100 * (FX + (GX - FX) * 0.3) / W) < 0.05, `selector at ${left}%`);
    });
  });
});

describe("the scene with and without a native side", () => {
  // A preview, a test or a failed bridge announces no relays: the scene then
  // shows the parameters' defaults and runs on by itself, as it does with the
  // editor before its first flight.
  const CASES = [
    { what: "without a native side", options: { bridge: false } },
    { what: "with the editor's bridge", options: {} },
  ];
  const DEFAULT_KEEPER = 0.64, NOON_SKY = "#6FB0E8";

  /** Points along the flight path at the default spin and power, a ball's width apart or closer. */
  const DEFAULT_PATH = Array.from({ length: 101 }, (_, i) => {
    const b = ballAt(i / 100, 0.5, 0.45);
    return [b.x, b.y];
  });

  /** Resolves to whether the hero along the path changes within a generous bound. */
  async function runsOn(page) {
    const first = await pixels(page, DEFAULT_PATH);
    const changed = (now) => now.some((p, i) => p.some((v, k) => v !== first[i][k]));
    for (const deadline = Date.now() + 30000; Date.now() < deadline;) {
      await nextFrames(page);
      if (changed(await pixels(page, DEFAULT_PATH)))
        return true;
    }
    return false;
  }

  /** The name tags' and their knobs' horizontal extents in the deck. */
  const nameTagPlaces = () => {
    const span = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, right: r.right };
    };
    return { striker: span("flowStriker"), keeper: span("flowKeeper"), spin: span("k_spin"),
             power: span("k_power"), save: span("k_save") };
  };
  const tagsOverTheirKnobs = (p) => p.striker.left <= p.spin.left + 1 && p.striker.right >= p.power.right - 1 &&
                                    p.keeper.left <= p.save.left && p.keeper.right >= p.save.right &&
                                    p.striker.right <= p.keeper.left;

  for (const c of CASES)
    test(`${c.what}: drawn at the defaults, running, the name tags over their knobs`, async () => {
      await withPage(c.options, async (page, seen) => {
        await answersDelivered(page);
        const [sky] = await pixels(page, [[4, 4]]);
        assertColour(sky, hex(NOON_SKY), 4, "the default scene's sky");
        await page.waitForFunction(() => document.getElementById("keeperSel").style.left !== "");
        const keeperLeft = await page.locator("#keeperSel").evaluate((e) => parseFloat(e.style.left));
        const expected = 100 * (FX + (GX - FX) * DEFAULT_KEEPER) / W;
        assert.ok(Math.abs(keeperLeft - expected) < 0.05, `keeper at ${keeperLeft}%, not ${expected}%`);

        assert.ok(await runsOn(page), "the ball runs along its path");

        const placed = `(${tagsOverTheirKnobs})((${nameTagPlaces})())`;
        await page.waitForFunction(placed, null, { polling: 100, timeout: 30000 }).catch(() => {});
        const places = await page.evaluate(nameTagPlaces);
        assert.ok(tagsOverTheirKnobs(places), `name tags at ${JSON.stringify(places)}`);
        assert.deepEqual(seen.consoleErrors, []);
      });
    });
});

describe("advanced panel open", () => {
  test("the hero keeps drawing at its height with the drawer open", async () => {
    await withPage({}, async (page) => {
      await page.click("#advBtn");
      await page.setViewportSize(WINDOW_OPEN);
      await fly(page, 0.5, null);
      const ball = ballAt(0.5, 0.5, 0.45);
      assert.ok(isDark((await pixels(page, [[ball.x, ball.y]]))[0]));
    });
  });
});

describe("figure shadows", () => {
  // A stroke under a small shadow blur is the slow road of WebKit's software
  // rendering; the figures draw their shadows as plain strokes instead.
  test("a flight strokes no path under a shadow blur", async () => {
    await withPage({ values: { save: 60, character: 1, keeper: 3 } }, async (page) => {
      await page.evaluate(() => {
        window.__strokes = { all: 0, shadowed: 0 };
        const strokeBefore = CanvasRenderingContext2D.prototype.stroke;
        CanvasRenderingContext2D.prototype.stroke = function (...args) {
          window.__strokes.all++;
          if (this.shadowBlur > 0 && !/rgba\(0, 0, 0, 0\)/.test(this.shadowColor))
            window.__strokes.shadowed++;
          return strokeBefore.apply(this, args);
        };
      });
      for (const position of [0.05, 0.3, 0.62, 0.8])
        await fly(page, position, null);
      const strokes = await page.evaluate(() => window.__strokes);
      assert.ok(strokes.all > 0, "the flight drew strokes");
      assert.equal(strokes.shadowed, 0);
    });
  });

  // The nested strokes stand for the shadow: drawn beside a real shadow of the
  // same path, they differ by a few levels, where no shadow at all differs by many.
  test("the nested strokes look like the shadow they stand for", async () => {
    const source = fs.readFileSync(new URL("../../web/modules/softShadow.mjs", import.meta.url), "utf8");
    await withPage({}, async (page) => {
      const differences = await page.evaluate((moduleText) => {
        const { strokeWithSoftShadow } = new Function(moduleText.replace(/^export /gm, "") +
                                                      "\nreturn { strokeWithSoftShadow };")();
        const picture = (figure, background, alpha, shadow) => {
          const c = document.createElement("canvas");
          c.width = 120;
          c.height = 120;
          const ctx = c.getContext("2d");
          ctx.fillStyle = background;
          ctx.fillRect(0, 0, 120, 120);
          ctx.globalAlpha = alpha;
          ctx.strokeStyle = figure;
          ctx.lineCap = "round";
          ctx.lineJoin = "round";
          ctx.lineWidth = 5;
          ctx.beginPath();
          ctx.moveTo(40, 20); ctx.lineTo(50, 60); ctx.lineTo(30, 100);
          ctx.moveTo(50, 60); ctx.lineTo(90, 95);
          ctx.arc(80, 30, 8, 0.1, 5.6);
          ctx.shadowColor = "rgba(0,0,0,0.45)";
          shadow(ctx);
          return ctx.getImageData(0, 0, 120, 120).data;
        };
        const largest = (a, b) => a.reduce((m, v, i) => Math.max(m, Math.abs(v - b[i])), 0);
        return [["#1C1A16", "#8FC6F0", 1], ["#2A241C", "#D9CBB0", 1], ["#1C1A16", "#8FC6F0", 0.5]].map(([f, b, a]) => {
          const real = picture(f, b, a, (ctx) => { ctx.shadowBlur = 3; ctx.stroke(); });
          const nested = picture(f, b, a, (ctx) => strokeWithSoftShadow(ctx, 3, 0.45));
          const none = picture(f, b, a, (ctx) => ctx.stroke());
          return { nested: largest(real, nested), none: largest(real, none) };
        });
      }, source);
      for (const d of differences) {
        assert.ok(d.none > 30, `the shadow shows: ${JSON.stringify(d)}`);
        assert.ok(d.nested <= 28, `nested strokes close to the shadow: ${JSON.stringify(d)}`);
      }
    });
  });
});
