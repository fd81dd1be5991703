// Start-up: the page's parts wired in the order the page comes to life. The
// drop guard comes first, before anything the page waits for.
import "./dropGuard.mjs";
import { bridgeReady, fetchNativeFunctions, later, listen, listenBackend } from "./bridge.mjs";
import { bindControls } from "./controls.mjs";
import { startHelpAndUpdates } from "./dialogs.mjs";
import { wireAdvanced } from "./drawer.mjs";
import { onAuto, onViz, setupCanvas, startAnimation } from "./heroFlight.mjs";
import { wireHistory } from "./history.mjs";
import { obtainRelayStates, relaysAnnounced } from "./params.mjs";
import { syncDrawnCurve, setupPencil } from "./pencil.mjs";
import { placePresetMarkup, wirePresetBrowser } from "./presets.mjs";
import { guarded } from "./report.mjs";
import { applyInferredStriker, bindSelectors, placeNameTags } from "./selectors.mjs";

/** The striker shown for the knobs waits for the relays' first values. */
const STRIKER_INFERENCE_DELAY_MS = 150;

/** Starts one part of the page; a part that fails is reported and the others still start. */
const start = (part, fn) => guarded(`starting ${part}`, fn);

start("the preset markup", placePresetMarkup);
// Without a native side the library stands in an empty bridge that announces
// no relays: the controls, presets and history are then left unbound, while
// the scene still shows, at the parameters' defaults.
if (bridgeReady())
  start("the relays", obtainRelayStates);
const bound = bridgeReady() && relaysAnnounced();
if (bound) {
  start("the native functions", fetchNativeFunctions);
  start("the display events", () => {
    listenBackend("viz", onViz);
    listenBackend("auto", onAuto);
  });
  start("the controls", bindControls);
}
start("the advanced drawer", wireAdvanced);
if (bound) {
  start("the preset browser", () => wirePresetBrowser(() => {
    syncDrawnCurve();
    applyInferredStriker();
  }));
  later(STRIKER_INFERENCE_DELAY_MS, applyInferredStriker);
  start("the history", wireHistory);
  start("the selectors", bindSelectors);
}
start("the hero", setupCanvas);
if (bound) {
  start("the pencil", setupPencil);
  syncDrawnCurve();
}
startAnimation();
start("the name tags", () => {
  placeNameTags();
  listen(window, "resize", placeNameTags);
  setTimeout(placeNameTags, 300);
  setTimeout(placeNameTags, 1200);
});
start("the dialogs and update notice", startHelpAndUpdates);
