// The deck, style row and advanced panel's controls: every knob, fader,
// segment and switch bound to its parameter.
import { listen, listenRelay } from "./bridge.mjs";
import { $, clamp } from "./dom.mjs";
import { bindColorFader, bindFader, bindKnob, bindSaveTimeKnob, bindSpeedKnob, fmtDb, fmtMs, fmtPercent, fmtSemitones,
         fmtSigned, fmtTone } from "./knobs.mjs";
import { combo, readChoice, readScaled, readToggle, setChoice, setToggle, slider, toggle } from "./params.mjs";
import { store } from "./store.mjs";

/** Scene accents by background index: accent, glow as "r,g,b", Color label. */
const SCENE_ACCENT = [
  { accent: "#E8875E", glow: "232,135,94", name: "#b96a42" },  // Dawn
  { accent: "#F2A03C", glow: "242,160,60", name: "#c07a1e" },  // Noon
  { accent: "#E8721E", glow: "232,114,30", name: "#bf6018" },  // Dusk
  { accent: "#B5804A", glow: "181,128,74", name: "#8a6034" },  // Night
];
const SCENE_FALLBACK = 1;  // Noon

function applySceneAccent(index) {
  const i = clamp(Number.isFinite(index) ? Math.round(index) : SCENE_FALLBACK, 0, SCENE_ACCENT.length - 1);
  const scene = SCENE_ACCENT[i];
  const root = document.documentElement.style;
  root.setProperty("--accent-scene", scene.accent);
  root.setProperty("--accent-scene-glow", scene.glow);
  root.setProperty("--accent-scene-name", scene.name);
  return i;
}

function markSegment(seg, index) {
  for (const b of seg.querySelectorAll("button"))
    b.classList.toggle("on", Number(b.dataset.v) === index);
}

/** A segmented switch over a choice parameter; show() runs after a click and on every change. */
function bindSegment(segId, id, show = () => {}) {
  const seg = $(segId);
  const state = combo(id);
  const render = (index) => {
    markSegment(seg, index);
    show(index);
  };
  listen(seg, "click", (e) => {
    const b = e.target.closest("button[data-v]");
    if (!b)
      return;
    const index = Number(b.dataset.v);
    setChoice(state, id, index);
    render(index);
  });
  listenRelay(state.valueChangedEvent, () => render(readChoice(state, id)));
  render(readChoice(state, id));
}

/** An LED switch over a toggle parameter: a click flips it, the light follows every change. */
function bindLed(elId, id) {
  const el = $(elId);
  const render = () => el.classList.toggle("on", readToggle(id));
  listen(el, "click", () => {
    setToggle(id, !readToggle(id));
    render();
  });
  listenRelay(toggle(id).valueChangedEvent, render);
  render();
}

function showKickKnobs(mode) {
  for (const el of document.querySelectorAll(".kickOnly"))
    el.classList.toggle("off", mode !== 1);
}

function showSaveTimeMode(mode) {
  $("k_stime").classList.toggle("dim", mode === 0);
  store.set("saveTimeMode", mode);
}

function bindWidthDimming() {
  const save = slider("save");
  const render = () => $("k_width").classList.toggle("inactive", readScaled("save") < 0.5);
  listenRelay(save.valueChangedEvent, render);
  render();
}

export function bindControls() {
  const s = (id) => slider(id);
  bindKnob("k_spin", s("spin"), fmtSigned);
  bindKnob("k_power", s("power"), fmtPercent);
  bindKnob("k_mix", s("mix"), fmtPercent);
  bindColorFader(s("color"));
  bindKnob("k_save", s("save"), fmtPercent);
  bindSegment("modeSeg", "mode", showKickKnobs);
  bindSegment("bgSeg", "background", applySceneAccent);
  bindLed("syncLed", "tempoSync");
  bindLed("lowAnchorBtn", "lowAnchor");
  bindSpeedKnob();
  bindKnob("k_loft", s("loft"), fmtSigned);
  bindKnob("k_pan", s("panRange"), fmtPercent);
  bindKnob("k_flt", s("filterRange"), fmtPercent);
  bindKnob("k_dop", s("dopplerRange"), fmtPercent);
  bindKnob("k_chaos", s("strikerChaos"), fmtPercent);
  bindKnob("k_chance", s("keeperChance"), fmtPercent);
  bindKnob("k_slevel", s("saveLevel"), fmtPercent);
  bindKnob("k_sfb", s("saveFeedback"), fmtPercent);
  bindKnob("k_stone", s("saveTone"), fmtTone, true);
  bindKnob("k_width", s("width"), fmtPercent, true);
  bindKnob("k_shim", s("shimmerPitch"), fmtSemitones, true);
  bindWidthDimming();
  bindFader(s("outputLevel"), fmtDb);
  bindKnob("k_ksens", s("kickSensitivity"), fmtPercent);
  bindKnob("k_katk", s("kickAttack"), fmtMs);
  bindKnob("k_krel", s("kickRelease"), fmtMs);
  bindSegment("waveSeg", "lfoWave");
  bindSaveTimeKnob();
  bindSegment("stimeSeg", "saveTimeMode", showSaveTimeMode);
}
