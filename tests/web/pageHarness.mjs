// Opens the embedded page in headless Chromium, served from the same six files
// that the build embeds, with an optional fake of the native bridge.

import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { installFakeNativeBridge } from "./fakeNativeBridge.mjs";
import { NATIVE_FUNCTIONS, PARAMETERS } from "./parameters.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

export const ORIGIN = "http://selmo.localhost";
export const WINDOW = { width: 860, height: 540 };
export const WINDOW_OPEN = { width: 860, height: 770 };

/** URL path as the page requests it, and where the file lives. */
function resourceTable() {
  const built = process.env.SELMO_WEB_RESOURCES;
  if (built)
    return {
      "/index.html": path.join(built, "index.html"),
      "/index.js": path.join(built, "index.js"),
      "/check_native_interop.js": path.join(built, "check_native_interop.js"),
      "/assets/MuseoModerno.woff2": path.join(built, "assets", "MuseoModerno.woff2"),
      "/assets/Comfortaa.woff2": path.join(built, "assets", "Comfortaa.woff2"),
      "/assets/delka-logo.png": path.join(built, "assets", "delka-logo.png"),
    };

  // Without a build: the sources the build would copy.
  const juce = process.env.SELMO_JUCE_DIR || path.join(os.homedir(), ".cache", "selmo", "juce-8.0.6+ds-2");
  const js = path.join(juce, "modules", "juce_gui_extra", "native", "javascript");
  const fonts = path.join(repoRoot, "node_modules", "@fontsource-variable");
  return {
    "/index.html": path.join(repoRoot, "web", "index.html"),
    "/index.js": path.join(js, "index.js"),
    "/check_native_interop.js": path.join(js, "check_native_interop.js"),
    "/assets/MuseoModerno.woff2": path.join(fonts, "museomoderno", "files", "museomoderno-latin-wght-normal.woff2"),
    "/assets/Comfortaa.woff2": path.join(fonts, "comfortaa", "files", "comfortaa-latin-wght-normal.woff2"),
    "/assets/delka-logo.png": path.join(repoRoot, "web", "assets", "delka-logo.png"),
  };
}

const CONTENT_TYPES = { ".html": "text/html", ".js": "text/javascript", ".woff2": "font/woff2", ".png": "image/png" };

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
 *           clock?: boolean }} options
 *   clock: installs Playwright's controllable clock before the page loads.
 */
export async function openPage(browser, options = {}) {
  const table = resourceTable();
  const context = await browser.newContext({ viewport: WINDOW });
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
      body: fs.readFileSync(table[key]),
    });
  });

  if (options.clock)
    await context.clock.install();

  if (options.bridge !== false)
    await page.addInitScript(installFakeNativeBridge, {
      parameters: PARAMETERS,
      functions: options.functions || NATIVE_FUNCTIONS,
      results: options.results || {},
      answer: options.answer,
      presets: options.presets,
    });

  await page.goto(ORIGIN + "/", { waitUntil: "load" });
  await page.evaluate(() => document.fonts.ready);
  return { page, context, seen };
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
