// The pencil editor: its tools in the hero, the two switches it keeps in step
// with their parameters, and the drawn curve it stores on the native side.
import { callNative, listen, listenRelay } from "./bridge.mjs";
import { $ } from "./dom.mjs";
import { buildCurve, curveText, parseCurveText } from "./curve.mjs";
import { readToggle, setToggle, toggle } from "./params.mjs";
import { store } from "./store.mjs";

export const drawingEnabled = () => store.get("pencilOn") && !store.get("pencilLocked");

function refreshPencilUI() {
  const pencilOn = store.get("pencilOn"), locked = store.get("pencilLocked"), drawnCurve = store.get("drawnCurve");
  $("modeAuto").classList.toggle("on", !pencilOn);
  $("modeDraw").classList.toggle("on", pencilOn);
  $("waveMini").classList.toggle("hidden", pencilOn);
  const withCurve = pencilOn && drawnCurve !== null;
  const lock = $("lockBtn");
  lock.classList.toggle("hidden", !withCurve);
  lock.classList.toggle("on", locked);
  lock.title = locked ? "Unlock to redraw / clear" : "Lock the drawn path (freeze it)";
  lock.querySelector(".lockOpen").classList.toggle("hidden", locked);
  lock.querySelector(".lockShut").classList.toggle("hidden", !locked);
  $("clearBtn").classList.toggle("hidden", !withCurve || locked);
  $("scope").style.cursor = drawingEnabled() ? "crosshair" : "grab";
  $("drawHint").classList.toggle("hidden", !(drawingEnabled() && drawnCurve === null));
}

function setPencilOn(on) {
  store.set("pencilOn", on);
  refreshPencilUI();
  if (readToggle("pencilActive") !== on)
    setToggle("pencilActive", on);
}

function setLocked(on) {
  store.set("pencilLocked", on);
  refreshPencilUI();
  if (readToggle("pencilLock") !== on)
    setToggle("pencilLock", on);
}

/** Takes a finished stroke (canvas pixels of the scene geo) as the drawn curve. */
export function finishDraw(stroke, geo) {
  const curve = buildCurve(stroke, geo);
  if (curve === null)
    return;
  store.set("drawnCurve", curve);
  refreshPencilUI();
  callNative("setPencilCurve", curveText(curve));
}

function clearDrawnCurve() {
  if (store.get("pencilLocked"))
    return;
  store.set("drawnCurve", null);
  store.set("stroke", null);
  refreshPencilUI();
  callNative("clearPencilCurve");
}

/** Fetches the stored curve and the two switches again (at start and after a preset load). */
export function syncDrawnCurve() {
  return callNative("getPencilCurve").then((answer) => {
    if (typeof answer !== "string")
      return;  // a failed call changes nothing
    store.set("drawnCurve", parseCurveText(answer));
    store.set("pencilOn", readToggle("pencilActive"));
    store.set("pencilLocked", readToggle("pencilLock"));
    refreshPencilUI();
  });
}

export function setupPencil() {
  listen($("modeAuto"), "click", () => setPencilOn(false));
  listen($("modeDraw"), "click", () => setPencilOn(true));
  listen($("lockBtn"), "click", () => setLocked(!store.get("pencilLocked")));
  listen($("clearBtn"), "click", clearDrawnCurve);
  // The switch's first value is the one it had before the page opened, not a
  // change: the start-up read already fetches the curve that goes with it.
  let switchKnown = false;
  listenRelay(toggle("pencilActive").valueChangedEvent, () => {
    // A change from outside (automation, a loaded state) may come with another curve.
    const on = readToggle("pencilActive");
    const fromOutside = switchKnown && on !== store.get("pencilOn");
    switchKnown = true;
    setPencilOn(on);
    if (fromOutside)
      syncDrawnCurve();
  });
  listenRelay(toggle("pencilLock").valueChangedEvent, () => setLocked(readToggle("pencilLock")));
  store.set("pencilLocked", readToggle("pencilLock"));
  store.set("pencilOn", readToggle("pencilActive"));
  refreshPencilUI();
}
