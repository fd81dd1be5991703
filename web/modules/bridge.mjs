// The bridge adapter: the framework's front-end library, the native functions
// and every listener the page adds, removed again when the page goes away.

// The library is imported dynamically so that a page opened without it (or
// with a broken copy) still lays itself out.
async function loadFrontEndLibrary() {
  try {
    const library = await import("./index.js");
    window.Juce = library;
    return library;
  } catch (_) {
    return null;
  }
}

export const Juce = await loadFrontEndLibrary();

export const bridgeReady = () => Boolean(window.__JUCE__ && window.__JUCE__.backend && Juce);

/** Every listener the page adds is registered here together with its removal. */
const disposers = [];

export function listen(target, type, handler, options) {
  target.addEventListener(type, handler, options);
  disposers.push(() => target.removeEventListener(type, handler, options));
}

export function listenRelay(relayEvent, handler) {
  const id = relayEvent.addListener(handler);
  disposers.push(() => relayEvent.removeListener(id));
}

export function listenBackend(eventId, handler) {
  const backend = window.__JUCE__.backend;
  const token = backend.addEventListener(eventId, handler);
  // The framework's Backend.removeEventListener forwards the token in the
  // wrong shape, so the removal goes straight to its listener list.
  disposers.push(() => {
    if (backend.listeners && backend.listeners.removeEventListener)
      backend.listeners.removeEventListener(token);
  });
}

listen(window, "pagehide", () => {
  while (disposers.length > 0)
    disposers.pop()();
});

const NATIVE_FUNCTIONS = ["setAdvOpen", "setPencilCurve", "clearPencilCurve", "getPencilCurve",
                          "savePreset", "loadPreset", "deletePreset", "getPresetList",
                          "getCurrentPreset", "exportPreset", "importPreset", "openURL", "getUpdateStatus"];

/** Native functions, fetched once; only those the native side announced are bound. */
const native = {};

export function fetchNativeFunctions() {
  const init = window.__JUCE__.initialisationData || {};
  const known = Array.isArray(init.__juce__functions) ? init.__juce__functions : [];
  for (const name of NATIVE_FUNCTIONS)
    if (known.includes(name))
      native[name] = Juce.getNativeFunction(name);
}

/** Calls a native function; a missing or failing one resolves with null. */
export function callNative(name, ...args) {
  const fn = native[name];
  if (typeof fn !== "function")
    return Promise.resolve(null);
  try {
    return Promise.resolve(fn(...args)).catch(() => null);
  } catch (_) {
    return Promise.resolve(null);
  }
}
/** A timeout that is cleared when the page goes away. */
export function later(ms, fn) {
  const id = setTimeout(fn, ms);
  disposers.push(() => clearTimeout(id));
  return id;
}
