// Knobs, faders, switches and selectors against the fake native bridge.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { centreOf, drag, hostSets, nextFrames, relayWrites, WINDOW_OPEN,
         writtenValues, pageSuite } from "./pageHarness.mjs";
import { parameterTableText } from "./parameters.mjs";

const withPage = pageSuite();

async function openAdvanced(page) {
  await page.click("#advBtn");
  await page.setViewportSize(WINDOW_OPEN);
  await nextFrames(page);
}

const valueText = (page, knob) => page.textContent(`${knob} .kval`);
const scaled = (n, start, end, skew) => start + (end - start) * Math.pow(n, 1 / skew);
const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

/** Every gesture on a slider sends exactly one start and one end, around its value changes. */
function assertOneGesture(writes) {
  const kinds = writes.map((w) => w.eventType).filter((k) => k !== "requestInitialUpdate");
  assert.equal(kinds.filter((k) => k === "sliderDragStarted").length, 1, kinds.join(" "));
  assert.equal(kinds.filter((k) => k === "sliderDragEnded").length, 1, kinds.join(" "));
  assert.equal(kinds[0], "sliderDragStarted");
  assert.equal(kinds[kinds.length - 1], "sliderDragEnded");
  assert.ok(kinds.includes("valueChanged"));
}

describe("dragging", () => {
  // Knobs: 200 px of travel spans the normalised range. Faders: the value follows the pointer.
  const CASES = [
    { what: "Spin knob 40 px up from +50", id: "spin", target: "#k_spin .dial", dy: -40, want: 90, tol: 0.11 },
    { what: "Power knob 50 px up from 45 %", id: "power", target: "#k_power .dial", dy: -50, want: 70, tol: 0.11 },
    { what: "Spin knob far past its top", id: "spin", target: "#k_spin .dial", dy: -300, want: 100, tol: 0 },
    { what: "Attack knob (skewed) 100 px up", id: "kickAttack", target: "#k_katk .dial", dy: -100, kick: true,
      want: scaled(0.19947 + 0.5, 0, 500, 0.35), tol: 0.6 },
    { what: "Width knob 50 px down from 100 %", id: "width", target: "#k_width .dial", dy: 50, advanced: true,
      want: 50, tol: 0 },
    { what: "Speed knob without sync 60 px up", id: "speed", target: "#k_speed .dial", dy: -60,
      want: scaled(Math.pow(1.9 / 19.9, 0.4) + 0.3, 0.1, 20, 0.4), tol: 0.02 },
    { what: "Save Time knob in Free 40 px up", id: "saveTime", target: "#k_stime .dial", dy: -40, advanced: true,
      free: true, want: scaled(Math.pow(290 / 1490, 0.4) + 0.2, 10, 1500, 0.4), tol: 1 },
    { what: "OUTPUT fader to three quarters", id: "outputLevel", fader: "#outTrack", at: 0.75, want: 3, tol: 0.11 },
    { what: "Color fader to a quarter", id: "color", fader: "#colorTrackWrap", at: 0.25, want: 25, tol: 0.6 },
  ];
  for (const c of CASES)
    test(c.what, async () => {
      await withPage({}, async (page) => {
        if (c.kick)
          await page.click("#modeSeg button[data-v='1']");
        if (c.advanced)
          await openAdvanced(page);
        if (c.free)
          await page.click("#stimeSeg button[data-v='1']");
        if (c.fader) {
          const b = await page.locator(c.fader).boundingBox();
          const y = b.y + b.height / 2;
          await drag(page, b.x + 2, y, b.width * c.at - 2, 0);
        } else {
          const { x, y } = await centreOf(page, c.target);
          await drag(page, x, y, 0, c.dy);
        }
        await nextFrames(page);
        const writes = await relayWrites(page, c.id);
        assertOneGesture(writes);
        const values = writes.filter((w) => w.eventType === "valueChanged").map((w) => w.value);
        near(values[values.length - 1], c.want, c.tol, c.what);
      });
    });

  test("a press without movement still makes exactly one gesture", async () => {
    await withPage({}, async (page) => {
      const { x, y } = await centreOf(page, "#k_mix .dial");
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.up();
      const kinds = (await relayWrites(page, "mix")).map((w) => w.eventType);
      assert.deepEqual(kinds.filter((k) => k.startsWith("slider")), ["sliderDragStarted", "sliderDragEnded"]);
    });
  });
});

describe("double click", () => {
  const CASES = [
    { knob: "#k_width .dial", id: "width", want: 100, advanced: true },
    { knob: "#k_slevel .dial", id: "saveLevel", want: 0, advanced: true },
    { knob: "#k_stone .dial", id: "saveTone", want: 50, advanced: true },
    { knob: "#k_spin .dial", id: "spin", want: 0 },
    { knob: "#k_power .dial", id: "power", want: 0 },
    { knob: "#outTrack", id: "outputLevel", want: 0 },
    { knob: "#colorTrackWrap", id: "color", want: 0 },
  ];
  for (const c of CASES)
    test(`${c.knob} resets ${c.id} to ${c.want}`, async () => {
      await withPage({ values: { width: 180, saveLevel: 120, saveTone: 10, spin: -40, power: 90, outputLevel: -12,
                                 color: 70 } }, async (page) => {
        if (c.advanced)
          await openAdvanced(page);
        await page.dblclick(c.knob);
        await nextFrames(page);
        const values = await writtenValues(page, c.id);
        near(values[values.length - 1], c.want, 1e-6, c.id);
      });
    });

  test("Shimmer resets to 0 st", async () => {
    await withPage({ values: { keeper: 4 } }, async (page) => {
      await openAdvanced(page);
      await page.dblclick("#k_shim .dial");
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_shim"), "0 st");
    });
  });
});

describe("stepping knobs", () => {
  test("with SYNC on the Speed knob steps one division per 18 px, without gesture messages", async () => {
    await withPage({}, async (page) => {
      await page.click("#syncLed");
      assert.deepEqual(await writtenValues(page, "tempoSync"), [true]);
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_speed"), "1/4");
      const { x, y } = await centreOf(page, "#k_speed .dial");
      await drag(page, x, y, 0, -37);  // two steps (round(37 / 18))
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_speed"), "1/4T");
      const divs = await writtenValues(page, "syncDiv");
      near(divs[divs.length - 1] * 12, 6, 1e-9, "syncDiv index");
      const kinds = (await relayWrites(page, "speed")).map((w) => w.eventType);
      assert.ok(!kinds.includes("sliderDragStarted") && !kinds.includes("valueChanged"), kinds.join(" "));
    });
  });

  test("the Save Time knob in Sync steps one division per 16 px", async () => {
    await withPage({}, async (page) => {
      await openAdvanced(page);
      await page.click("#stimeSeg button[data-v='2']");
      assert.equal(await valueText(page, "#k_stime"), "1/8");
      const { x, y } = await centreOf(page, "#k_stime .dial");
      await drag(page, x, y, 0, -48);
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_stime"), "1/16");
      const divs = await writtenValues(page, "saveSyncDiv");
      near(divs[divs.length - 1] * 12, 10, 1e-9, "saveSyncDiv index");
      assert.ok(!(await relayWrites(page, "saveTime")).some((w) => w.eventType === "sliderDragStarted"));
    });
  });

  test("the Space knob steps one space per 26 px and resets to the first", async () => {
    await withPage({ values: { keeper: 4 } }, async (page) => {
      await openAdvanced(page);
      assert.equal(await valueText(page, "#k_space"), "Ethereal");
      const { x, y } = await centreOf(page, "#k_space .dial");
      await drag(page, x, y, 0, -52);
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_space"), "Gated Amb.");
      await drag(page, x, y, 0, -400);
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_space"), "Epic Hall");
      await page.dblclick("#k_space .dial");
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_space"), "Ethereal");
    });
  });

  test("in Flight the Time knob shows Flight, is dimmed and takes no drag", async () => {
    await withPage({}, async (page) => {
      await openAdvanced(page);
      assert.equal(await valueText(page, "#k_stime"), "Flight");
      assert.ok(await page.locator("#k_stime").evaluate((k) => k.classList.contains("dim")));
      await page.click("#stimeSeg button[data-v='1']");
      assert.equal(await valueText(page, "#k_stime"), "300ms");
      assert.deepEqual(await writtenValues(page, "saveTime"), []);
      await hostSets(page, "combo", "saveTimeMode", 0);
      await nextFrames(page);
      const { x, y } = await centreOf(page, "#k_stime .dial");
      await drag(page, x, y, 0, -60);
      assert.deepEqual(await writtenValues(page, "saveTime"), []);
    });
  });
});

describe("value texts", () => {
  const CASES = [
    { id: "spin", kind: "slider", value: -30, knob: "#k_spin", want: "-30" },
    { id: "loft", kind: "slider", value: 12.4, knob: "#k_loft", want: "+12" },
    { id: "speed", kind: "slider", value: 2, knob: "#k_speed", want: "2.0Hz" },
    { id: "mix", kind: "slider", value: 99.6, knob: "#k_mix", want: "100%" },
    { id: "kickAttack", kind: "slider", value: 5, knob: "#k_katk", want: "5 ms" },
    { id: "saveTone", kind: "slider", value: 75, knob: "#k_stone", want: "+50" },
    { id: "saveTone", kind: "slider", value: 20, knob: "#k_stone", want: "-60" },
    { id: "shimmerPitch", kind: "slider", value: 12, knob: "#k_shim", want: "+12 st" },
    { id: "width", kind: "slider", value: 200, knob: "#k_width", want: "200%" },
  ];
  test("knobs show their values in their own form", async () => {
    await withPage({}, async (page) => {
      for (const c of CASES) {
        await hostSets(page, c.kind, c.id, c.value);
        await nextFrames(page);
        assert.equal(await valueText(page, c.knob), c.want, `${c.id} ${c.value}`);
      }
    });
  });

  test("the OUTPUT fader reads in dB with a sign", async () => {
    await withPage({}, async (page) => {
      for (const [value, want] of [[1.5, "+1.5 dB"], [0, "0.0 dB"], [-6, "-6.0 dB"], [-0.04, "0.0 dB"]]) {
        await hostSets(page, "slider", "outputLevel", value);
        await nextFrames(page);
        assert.equal(await page.textContent("#outVal"), want);
      }
    });
  });

  test("Width dims while Save is 0 and brightens when Save rises", async () => {
    await withPage({}, async (page) => {
      const dimmed = () => page.locator("#k_width").evaluate((k) => k.classList.contains("inactive"));
      assert.equal(await dimmed(), true);
      await hostSets(page, "slider", "save", 40);
      await nextFrames(page);
      assert.equal(await dimmed(), false);
    });
  });
});

describe("switches", () => {
  test("Move/Kick shows the kick knobs without moving the switch", async () => {
    await withPage({}, async (page) => {
      const before = await page.locator("#modeSeg").boundingBox();
      const shown = () => page.locator("#k_ksens").evaluate((k) => getComputedStyle(k).visibility);
      assert.equal(await shown(), "hidden");
      await page.click("#modeSeg button[data-v='1']");
      assert.deepEqual(await writtenValues(page, "mode"), [1]);
      assert.equal(await shown(), "visible");
      assert.deepEqual(await page.locator("#modeSeg").boundingBox(), before);
      await hostSets(page, "combo", "mode", 0);
      await nextFrames(page);
      assert.equal(await shown(), "hidden");
    });
  });

  test("LOW ANCHOR and the Wave segment write their parameters and follow the host", async () => {
    await withPage({}, async (page) => {
      await openAdvanced(page);
      await page.click("#lowAnchorBtn");
      assert.deepEqual(await writtenValues(page, "lowAnchor"), [true]);
      assert.ok(await page.locator("#lowAnchorBtn").evaluate((b) => b.classList.contains("on")));
      await page.click("#waveSeg button[data-v='2']");
      assert.deepEqual(await writtenValues(page, "lfoWave"), [1]);
      await hostSets(page, "combo", "lfoWave", 1);
      await hostSets(page, "toggle", "lowAnchor", false);
      await nextFrames(page);
      assert.deepEqual(await page.$$eval("#waveSeg button.on", (bs) => bs.map((b) => b.textContent)), ["Tri"]);
      assert.ok(!(await page.locator("#lowAnchorBtn").evaluate((b) => b.classList.contains("on"))));
    });
  });

  test("choice relays that never answer leave their controls at their defaults, still usable", async () => {
    await withPage({ silent: ["mode", "background", "syncDiv", "keeper"] }, async (page) => {
      await page.waitForTimeout(100);
      assert.deepEqual(await page.$$eval("#bgSeg button.on", (bs) => bs.map((b) => b.textContent)), ["Noon"]);
      assert.deepEqual(await page.$$eval("#modeSeg button.on", (bs) => bs.map((b) => b.textContent)), ["Move"]);
      await page.click("#syncLed");
      await nextFrames(page);
      assert.equal(await valueText(page, "#k_speed"), "1/4");
      await page.click("#modeSeg button[data-v='1']");
      await page.click("#bgSeg button[data-v='3']");
      await page.click("#keepPrev");
      assert.deepEqual(await writtenValues(page, "mode"), [1]);
      assert.deepEqual(await writtenValues(page, "background"), [1]);
      assert.deepEqual(await writtenValues(page, "keeper"), [1]);
      assert.equal(await page.textContent("#keeperName"), "Phantom");
    });
  });
});

test("the page takes choice items, counts and defaults from the plug-in's table, not a copy", async () => {
  // A layout with another default division, five more divisions and renamed spaces.
  const table = JSON.parse(parameterTableText());
  const entry = (id) => table.parameters.find((p) => p.id === id);
  entry("syncDiv").choices.push("1/64", "1/64T", "1/128", "1/128T", "1/256");
  entry("syncDiv").default = 17;
  entry("space").choices = ["Room A", "Room B", "Room C"];
  await withPage({ parameterTable: JSON.stringify(table), silent: ["syncDiv"], values: { keeper: 4 } }, async (page) => {
    await page.click("#syncLed");
    await nextFrames(page);
    assert.equal(await valueText(page, "#k_speed"), "1/256");  // the default, before the relay answers
    const { x, y } = await centreOf(page, "#k_speed .dial");
    await drag(page, x, y, 0, 18 * 4);                          // four divisions down, from the last
    near((await writtenValues(page, "syncDiv")).at(-1), 13 / 17, 1e-9, "syncDiv");
    await openAdvanced(page);
    assert.equal(await valueText(page, "#k_space"), "Room A");
    const space = await centreOf(page, "#k_space .dial");
    await drag(page, space.x, space.y, 0, -26 * 5);             // past the last of three
    await nextFrames(page);
    assert.equal(await valueText(page, "#k_space"), "Room C");
  });
});

test("a slider relay that has not told its range takes no value from a drag", async () => {
  await withPage({ silent: ["spin"] }, async (page) => {
    const { x, y } = await centreOf(page, "#k_spin .dial");
    await drag(page, x, y, 0, -40);
    await page.dblclick("#k_spin .dial");
    assert.deepEqual(await writtenValues(page, "spin"), []);
  });
});

describe("selectors", () => {
  test("choosing Rocket sets its knobs and the character; Manual sets only the character", async () => {
    await withPage({}, async (page) => {
      // Start shows Curly (inferred from the default knobs); one step on is Rocket.
      await page.waitForFunction(() => document.getElementById("charName").textContent === "Curly");
      await page.click("#charNext");
      assert.equal(await page.textContent("#charName"), "Rocket");
      const last = async (id) => (await writtenValues(page, id)).at(-1);
      near(await last("spin"), 15, 1e-6, "spin");
      near(await last("loft"), -60, 1e-6, "loft");
      near(await last("power"), 85, 1e-6, "power");
      near((await last("character")) * 4, 2, 1e-9, "character");
      const spinWrites = (await writtenValues(page, "spin")).length;
      await page.click("#charPrev");
      await page.click("#charPrev");
      assert.equal(await page.textContent("#charName"), "Manual");
      near((await last("character")) * 4, 0, 1e-9, "character");
      // Curly on the way sets its knobs; Manual adds nothing
      assert.equal((await writtenValues(page, "spin")).length, spinWrites + 1);
    });
  });

  const INFERENCE = [
    { values: { spin: 70, loft: 5, power: 50 }, want: "Curly" },
    { values: { spin: 0, loft: 0, power: 100 }, want: "Manual" },
    { values: { spin: 10, loft: -55, power: 80 }, want: "Rocket" },
    { values: { spin: 0, loft: 0, power: 100, strikerChaos: 20, character: 4 }, want: "Jinx" },
  ];
  for (const c of INFERENCE)
    test(`knobs ${JSON.stringify(c.values)} show ${c.want} without writing the character`, async () => {
      await withPage({ values: c.values }, async (page) => {
        await page.waitForTimeout(300);
        assert.equal(await page.textContent("#charName"), c.want);
        assert.equal(await page.textContent("#flowStriker .tagName"), c.want);
        assert.deepEqual(await writtenValues(page, "character"), []);
      });
    });

  test("stepping the keeper back from Classic picks Phantom and shows its pod in both selectors", async () => {
    await withPage({}, async (page) => {
      await openAdvanced(page);
      const podWidth = () => page.locator("#phantomPod").evaluate((p) => p.getBoundingClientRect().width);
      const selectorX = async () => (await page.locator("#advKeepSel").boundingBox()).x;
      assert.equal(await podWidth(), 0);
      const x0 = await selectorX();
      await page.click("#keepPrev");
      assert.equal(await page.textContent("#keeperName"), "Phantom");
      assert.equal(await page.textContent("#advKeeperName"), "Phantom");
      assert.ok((await podWidth()) > 0);
      assert.equal(await selectorX(), x0);
      await page.click("#advKeepNext");
      assert.equal(await page.textContent("#keeperName"), "Classic");
      assert.equal(await podWidth(), 0);
      assert.deepEqual((await writtenValues(page, "keeper")).map((v) => v * 4), [4, 0]);
      await hostSets(page, "combo", "keeper", 1);
      await nextFrames(page);
      assert.equal(await page.textContent("#advKeeperName"), "Wall");
    });
  });

  test("names from the relays are shown as text only", async () => {
    await withPage({}, async (page) => {
      assert.equal(await page.evaluate(() => document.querySelectorAll("#charName *, #keeperName *").length), 0);
    });
  });
});
