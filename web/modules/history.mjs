// A/B compare and undo: snapshots of every parameter, taken when the knobs
// come to rest, and restored through the relays.
import { Juce, later, listen, listenRelay } from "./bridge.mjs";
import { $ } from "./dom.mjs";
import { SLIDER_IDS, setChoice } from "./params.mjs";

const SNAPSHOT_COMBO_IDS = ["saveTimeMode", "saveSyncDiv", "mode", "background", "voicing", "lfoWave", "syncDiv",
                            "character", "keeper", "space"];
const SNAPSHOT_TOGGLE_IDS = ["tempoSync", "lowAnchor", "pencilActive", "pencilLock"];
const MAXD = 30;
const RECORD_DELAY_MS = 350;
const RESTORE_WINDOW_MS = 600;
const FIRST_SNAPSHOT_DELAY_MS = 500;
const COPIED_MS = 900;

const undoHistory = { undo: [], redo: [], baseline: null, timer: null, restoreUntil: 0 };
const abSlots = { active: "A", A: null, B: null };

/** The relay states a snapshot covers; the framework hands out one state per name. */
function snapshotStates() {
  return {
    sliders: SLIDER_IDS.map((id) => [id, Juce.getSliderState(id)]),
    combos: SNAPSHOT_COMBO_IDS.map((id) => [id, Juce.getComboBoxState(id)]),
    toggles: SNAPSHOT_TOGGLE_IDS.map((id) => [id, Juce.getToggleState(id)]),
  };
}

/** Reads one value; a read that fails leaves the entry out. */
function readInto(target, id, read) {
  try {
    const v = read();
    if (v !== undefined && v !== null && !Number.isNaN(v))
      target[id] = v;
  } catch (_) {
    // left out: restoring then leaves this parameter alone
  }
}

function capture() {
  const states = snapshotStates();
  const snap = { sliders: {}, combos: {}, toggles: {} };
  for (const [id, s] of states.sliders)
    readInto(snap.sliders, id, () => s.getNormalisedValue());
  for (const [id, s] of states.combos)
    readInto(snap.combos, id, () => s.getChoiceIndex());
  for (const [id, s] of states.toggles)
    readInto(snap.toggles, id, () => Boolean(s.getValue()));
  return snap;
}

function sameEntries(a, b) {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => Object.is(a[k], b[k]));
}

function sameSnapshot(a, b) {
  return sameEntries(a.sliders, b.sliders) && sameEntries(a.combos, b.combos) && sameEntries(a.toggles, b.toggles);
}

function restore(snap) {
  // Every value set here comes back from its relay; those echoes are not changes.
  undoHistory.restoreUntil = performance.now() + RESTORE_WINDOW_MS;
  const states = snapshotStates();
  for (const [id, s] of states.sliders)
    if (id in snap.sliders)
      s.setNormalisedValue(snap.sliders[id]);
  for (const [id, s] of states.combos)
    if (id in snap.combos)
      setChoice(s, id, snap.combos[id]);
  for (const [id, s] of states.toggles)
    if (id in snap.toggles)
      s.setValue(snap.toggles[id]);
}

function updateHistoryButtons() {
  $("undoBtn").disabled = undoHistory.undo.length === 0;
  $("redoBtn").disabled = undoHistory.redo.length === 0;
}

function recordChange() {
  undoHistory.timer = null;
  const snap = capture();
  if (undoHistory.baseline !== null && sameSnapshot(snap, undoHistory.baseline))
    return;
  if (undoHistory.baseline !== null) {
    undoHistory.undo.push(undoHistory.baseline);
    if (undoHistory.undo.length > MAXD)
      undoHistory.undo.shift();
  }
  undoHistory.baseline = snap;
  undoHistory.redo.length = 0;
  updateHistoryButtons();
}

/** A change still waiting for its quiet time is recorded now, so it can be undone at once. */
function flushPendingChange() {
  if (undoHistory.timer === null)
    return;
  clearTimeout(undoHistory.timer);
  recordChange();
}

function onSnapshotParamChanged() {
  if (performance.now() < undoHistory.restoreUntil)
    return;
  clearTimeout(undoHistory.timer);
  undoHistory.timer = setTimeout(recordChange, RECORD_DELAY_MS);
}

/** Moves the baseline onto one stack and restores the top of the other. */
function stepHistory(from, to) {
  flushPendingChange();
  if (from.length === 0)
    return;
  to.push(undoHistory.baseline);
  undoHistory.baseline = from.pop();
  restore(undoHistory.baseline);
  updateHistoryButtons();
}

const undo = () => stepHistory(undoHistory.undo, undoHistory.redo);
const redo = () => stepHistory(undoHistory.redo, undoHistory.undo);

function switchAB() {
  abSlots[abSlots.active] = capture();
  abSlots.active = abSlots.active === "A" ? "B" : "A";
  const target = abSlots[abSlots.active];
  restore(target);
  undoHistory.baseline = target;  // a switch is not an undo step
  $("abBtn").textContent = abSlots.active;
}

let copiedTimer = null;

function copyToOtherSlot() {
  abSlots[abSlots.active === "A" ? "B" : "A"] = capture();
  const btn = $("abCopyBtn");
  btn.textContent = "COPIED";
  clearTimeout(copiedTimer);
  copiedTimer = later(COPIED_MS, () => {
    btn.textContent = "COPY";
  });
}

function onHistoryKey(e) {
  if (!(e.metaKey || e.ctrlKey))
    return;
  const t = e.target;
  if (t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA"))
    return;
  const key = e.key.toLowerCase();
  if (key === "z" && !e.shiftKey) {
    e.preventDefault();
    undo();
  } else if (key === "z" || key === "y") {
    e.preventDefault();
    redo();
  }
}

export function wireHistory() {
  updateHistoryButtons();
  // The host's restored state and the relays' first updates are not undo steps.
  later(FIRST_SNAPSHOT_DELAY_MS, () => {
    undoHistory.baseline = capture();
    abSlots.A = capture();
    abSlots.B = capture();
    const states = snapshotStates();
    for (const [, s] of [...states.sliders, ...states.combos, ...states.toggles])
      listenRelay(s.valueChangedEvent, onSnapshotParamChanged);
    listen($("undoBtn"), "click", undo);
    listen($("redoBtn"), "click", redo);
    listen($("abBtn"), "click", switchAB);
    listen($("abCopyBtn"), "click", copyToOtherSlot);
    listen(document, "keydown", onHistoryKey);
  });
}
