// Opens the embedded page in headless Chromium, served from the same files
// that the build embeds, with an optional fake of the native bridge.

import { chromium } from "playwright-core";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { buildPage } from "../../scripts/inline-page.mjs";
import { installFakeNativeBridge } from "./fakeNativeBridge.mjs";
import { NATIVE_FUNCTIONS, PARAMETERS, parameterTableText, relayEntries } from "./parameters.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

export const ORIGIN = "http://selmo.localhost";
export const WINDOW = { width: 860, height: 540 };
export const WINDOW_OPEN = { width: 860, height: 770 };

/** Every file under a folder, by its URL path ("/assets/x.png"). */
function filesUnder(root, prefix = "") {
  const table = {};
  for (const entry of fs.readdirSync(path.join(root, prefix), { withFileTypes: true })) {
    const relative = prefix === "" ? entry.name : prefix + "/" + entry.name;
    if (entry.isDirectory())
      Object.assign(table, filesUnder(root, relative));
    else
      table["/" + relative] = () => fs.readFileSync(path.join(root, relative));
  }
  return table;
}

/**
 * URL path as the page requests it, and a reader of the file's bytes.
 * parameterTable: JSON text of another parameter table, for a page built here from it.
 */
function resourceTable(parameterTable) {
  const built = process.env.SELMO_WEB_RESOURCES;
  if (built && parameterTable === undefined)
    return filesUnder(built);
  if (built)
    return { ...filesUnder(built), "/index.html": () => buildPage(path.join(repoRoot, "web"), parameterTable) };

  // Without a build: what the build would gather, with the page built here.
  const juce = process.env.SELMO_JUCE_DIR || path.join(os.homedir(), ".cache", "selmo", "juce-8.0.6+ds-2");
  const js = path.join(juce, "modules", "juce_gui_extra", "native", "javascript");
  const fonts = path.join(repoRoot, "node_modules", "@fontsource-variable");
  const file = (...parts) => () => fs.readFileSync(path.join(...parts));
  const web = path.join(repoRoot, "web");
  const assets = Object.fromEntries(Object.entries(filesUnder(path.join(web, "assets")))
    .map(([key, read]) => ["/assets" + key, read]));
  return {
    "/index.html": () => buildPage(web, parameterTable === undefined ? parameterTableText() : parameterTable),
    "/index.js": file(js, "index.js"),
    "/check_native_interop.js": file(js, "check_native_interop.js"),
    "/assets/MuseoModerno.woff2": file(fonts, "museomoderno", "files", "museomoderno-latin-wght-normal.woff2"),
    "/assets/Comfortaa.woff2": file(fonts, "comfortaa", "files", "comfortaa-latin-wght-normal.woff2"),
    ...assets,
  };
}

// As the editor's resource provider types them.
const CONTENT_TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
                        ".json": "application/json", ".css": "text/css", ".woff2": "font/woff2", ".png": "image/png" };

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.SELMO_CHROMIUM || "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}

/**
 * Opens the page. Returns the page with what it did: requests, page errors and
 * console errors.
 * @param {import("playwright-core").Browser} browser
 * @param {{ bridge?: boolean, results?: object, answer?: boolean, functions?: string[], presets?: object,
 *           clock?: boolean, values?: object, silent?: string[], reducedMotion?: "reduce" | "no-preference",
 *           parameters?: object[], parameterTable?: string }} options
 *   clock: installs Playwright's controllable clock before the page loads.
 *   parameters: the relays the fake editor announces, instead of the plug-in's.
 *   parameterTable: JSON text of a parameter table that both the page is built
 *     with and the fake editor announces, instead of the plug-in's.
 */
export async function openPage(browser, options = {}) {
  const table = resourceTable(options.parameterTable);
  const context = await browser.newContext({ viewport: WINDOW, reducedMotion: options.reducedMotion || "no-preference" });
  const page = await context.newPage();
  const seen = { requests: [], outside: [], errors: [], consoleErrors: [], consoleWarnings: [] };

  page.on("pageerror", (e) => seen.errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error")
      seen.consoleErrors.push(m.text());
    else if (m.type() === "warning")
      seen.consoleWarnings.push(m.text());
  });

  await context.route("**/*", async (route) => {
    const url = new URL(route.request().url());
    const key = url.origin === ORIGIN ? (url.pathname === "/" ? "/index.html" : url.pathname) : null;
    seen.requests.push(route.request().url());
    if (key === null || !(key in table)) {
      seen.outside.push(route.request().url());
      await route.fulfill({ status: 404, body: "" });
      return;
    }
    await route.fulfill({
      status: 200,
      contentType: CONTENT_TYPES[path.extname(key)],
      body: table[key](),
    });
  });

  if (options.clock)
    await context.clock.install();

  if (options.bridge !== false)
    await page.addInitScript(installFakeNativeBridge, {
      parameters: options.parameters ||
        (options.parameterTable === undefined ? PARAMETERS : relayEntries(options.parameterTable)),
      functions: options.functions || NATIVE_FUNCTIONS,
      results: options.results || {},
      answer: options.answer,
      presets: options.presets,
      values: options.values || {},
      silent: options.silent || [],
    });

  await page.goto(ORIGIN + "/", { waitUntil: "load" });
  await page.evaluate(() => document.fonts.ready);
  // The page's script waits for the bridge library, so "load" can come before
  // its start-up has run; the version hook is the last thing start-up sets.
  await page.waitForFunction(() => typeof window.__DELKA_VERSION__ === "function");
  return { page, context, seen };
}

/** Resolves once the fake bridge has delivered every answer and push it queued. */
export async function answersDelivered(page) {
  await page.waitForFunction(() => !window.__fakeNative || window.__fakeNative.pending === 0);
  await nextFrames(page);
}

/** Resolves after the page has drawn two more frames. */
export function nextFrames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

/** Native calls the page has made so far. */
export function nativeCalls(page, name) {
  return page.evaluate((n) => window.__fakeNative.calls.filter((c) => c.name === n).map((c) => c.params), name);
}

export function box(page, selector) {
  return page.locator(selector).boundingBox();
}

/** Opens the page and waits until its start-up has talked to the bridge and drawn. */
export async function openStartedPage(browser, options = {}) {
  const opened = await openPage(browser, options);
  await opened.page.waitForFunction(() => window.Juce !== undefined);
  await nextFrames(opened.page);
  return opened;
}

/** Messages the page's relay states sent for one parameter, in order. */
export function relayWrites(page, id) {
  return page.evaluate((i) => window.__fakeNative.relayWrites.filter((w) => w.id === i), id);
}

/** Values the page wrote to one parameter, in order. */
export async function writtenValues(page, id) {
  return (await relayWrites(page, id)).filter((w) => w.eventType === "valueChanged").map((w) => w.value);
}

/** Sets a relay's value from the native side (a combo's as its index), as host automation would. */
export function hostSets(page, kind, id, value) {
  const p = PARAMETERS.find((q) => q.id === id);
  if (kind === "combo")
    value = value / (p.choices.length - 1);
  return page.evaluate(({ kind, id, value }) => {
    const p = { slider: "__juce__slider", combo: "__juce__comboBox", toggle: "__juce__toggle" }[kind];
    window.__fakeNative.setRelayValue(p, id, value);
  }, { kind, id, value });
}

/** A pointer drag with the mouse from (x, y) by (dx, dy) in view pixels, in small steps. */
export async function drag(page, x, y, dx, dy, steps = 10) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++)
    await page.mouse.move(x + dx * i / steps, y + dy * i / steps);
  await page.mouse.up();
}

/** Centre of an element in view pixels. */
export async function centreOf(page, selector) {
  const b = await page.locator(selector).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/**
 * One browser for the test file, and a runner that opens a started page for a
 * test, closes it afterwards and checks that the page raised no error. The
 * test's body gets the page and what it did (as openPage returns it).
 */
export function pageSuite() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return async function withPage(options, body) {
    const opened = await openStartedPage(browser, options);
    try {
      await body(opened.page, opened.seen);
      assert.deepEqual(opened.seen.errors, []);
    } finally {
      await opened.context.close();
    }
  };
}

/** The hero canvas's scene geometry in canvas pixels. */
export const HERO = (() => {
  const W = 1656, H = 620, G = H - 52;
  return { W, H, G, FX: 0.16 * W, GX: 0.83 * W, DRAW_TOP: 0.1 * H };
})();
