// Start-up: the page's parts wired in the order the page comes to life. The
// drop guard comes first, before anything the page waits for.
import "./dropGuard.mjs";
import { bridgeReady, fetchNativeFunctions, later, listen, listenBackend } from "./bridge.mjs";
import { bindControls } from "./controls.mjs";
import { startHelpAndUpdates } from "./dialogs.mjs";
import { wireAdvanced } from "./drawer.mjs";
import { onAuto, onViz, setupCanvas, startAnimation } from "./heroFlight.mjs";
import { wireHistory } from "./history.mjs";
import { LATER_COMBO_IDS, LATER_TOGGLE_IDS, SLIDER_IDS, START_COMBO_IDS, START_TOGGLE_IDS,
         obtainRelayStates } from "./params.mjs";
import { syncDrawnCurve, setupPencil } from "./pencil.mjs";
import { placePresetMarkup, wirePresetBrowser } from "./presets.mjs";
import { applyInferredStriker, bindSelectors, placeNameTags } from "./selectors.mjs";

/** The striker shown for the knobs waits for the relays' first values. */
const STRIKER_INFERENCE_DELAY_MS = 150;

placePresetMarkup();
if (bridgeReady()) {
  fetchNativeFunctions();
  listenBackend("viz", onViz);
  listenBackend("auto", onAuto);
  obtainRelayStates(START_COMBO_IDS, START_TOGGLE_IDS, SLIDER_IDS);
  obtainRelayStates(LATER_COMBO_IDS, LATER_TOGGLE_IDS);
  bindControls();
  wireAdvanced();
  wirePresetBrowser(() => {
    syncDrawnCurve();
    applyInferredStriker();
  });
  later(STRIKER_INFERENCE_DELAY_MS, applyInferredStriker);
  wireHistory();
  bindSelectors();
  setupCanvas();
  setupPencil();
  syncDrawnCurve();
  startAnimation();
  placeNameTags();
  listen(window, "resize", placeNameTags);
  setTimeout(placeNameTags, 300);
  setTimeout(placeNameTags, 1200);
} else {
  wireAdvanced();
}
startHelpAndUpdates();
