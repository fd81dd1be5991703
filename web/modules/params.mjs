// Parameter bindings: the relay states by parameter ID and guarded reads and
// writes of their values. A relay that fails or has not answered yet reads as
// a neutral value and refuses writes that would land in the wrong range.
import { Juce } from "./bridge.mjs";
import { clamp } from "./dom.mjs";

export const SLIDER_IDS = ["spin", "speed", "power", "mix", "color", "save", "keeperPos", "panRange", "filterRange",
                    "dopplerRange", "loft", "strikerChaos", "keeperChance", "saveTime", "saveFeedback",
                    "kickSensitivity", "kickAttack", "kickRelease", "saveTone", "saveLevel", "outputLevel",
                    "shimmerPitch", "width"];
export const START_COMBO_IDS = ["saveTimeMode", "saveSyncDiv", "mode", "background", "voicing", "lfoWave", "syncDiv"];
export const LATER_COMBO_IDS = ["character", "keeper", "space"];
export const START_TOGGLE_IDS = ["tempoSync"];
export const LATER_TOGGLE_IDS = ["lowAnchor", "pencilActive", "pencilLock"];

export const DIVS = ["1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16", "1/16T", "1/32"];
export const SDIVS = DIVS;
export const SPACES = ["Ethereal", "Gated Space", "Gated Amb.", "Long Plate", "Epic Hall"];
export const KEEPERS = ["Classic", "Wall", "Turbo", "Bounce", "Phantom"];
/**
 * Choice counts and defaults of every choice parameter. The relay tells its
 * choices only after its first answer; until then reads fall back to the
 * default and sets use these counts, so a control stays usable.
 */
const CHOICES = {
  lfoWave: { count: 3, fallback: 0 },
  syncDiv: { count: 13, fallback: 4 },
  mode: { count: 2, fallback: 0 },
  saveTimeMode: { count: 3, fallback: 0 },
  saveSyncDiv: { count: 13, fallback: 7 },
  space: { count: 5, fallback: 0 },
  background: { count: 4, fallback: 1 },
  voicing: { count: 6, fallback: 0 },
  character: { count: 5, fallback: 0 },
  keeper: { count: 5, fallback: 0 },
};
/** Relay states by parameter ID. */
const sliders = new Map();
const combos = new Map();
const toggles = new Map();

export const slider = (id) => sliders.get(id);
export const combo = (id) => combos.get(id);
export const toggle = (id) => toggles.get(id);
/** Every relay state obtained so far. */
export const relayStates = () => [...sliders.values(), ...combos.values(), ...toggles.values()];

export function obtainRelayStates(comboIds, toggleIds, sliderIds = []) {
  for (const id of sliderIds)
    sliders.set(id, Juce.getSliderState(id));
  for (const id of comboIds)
    combos.set(id, Juce.getComboBoxState(id));
  for (const id of toggleIds)
    toggles.set(id, Juce.getToggleState(id));
}

/** Number of choices the relay has announced (0 before its first answer). */
function announcedChoices(state) {
  try {
    const choices = state.properties && state.properties.choices;
    return Array.isArray(choices) ? choices.length : 0;
  } catch (_) {
    return 0;
  }
}

/** Choice index of a combo-box state, clamped to the parameter's choices; the default when unknown. */
export function readChoice(state, id) {
  const { count, fallback } = CHOICES[id];
  if (!state || announcedChoices(state) < 2)
    return fallback;
  try {
    const i = state.getChoiceIndex();
    return Number.isFinite(i) ? clamp(i, 0, count - 1) : fallback;
  } catch (_) {
    return fallback;
  }
}

export function setChoice(state, id, index) {
  const i = clamp(Math.round(index), 0, CHOICES[id].count - 1);
  try {
    if (announcedChoices(state) >= 2) {
      state.setChoiceIndex(i);
      return;
    }
    // Not announced yet: send the index in the relay's own normalised form.
    state.value = i / (CHOICES[id].count - 1);
    window.__JUCE__.backend.emitEvent(state.identifier, { eventType: "valueChanged", value: state.value });
  } catch (_) {
    // a relay that cannot be set leaves the page as it is
  }
}

export function readScaled(id) {
  try {
    const v = sliders.get(id).getScaledValue();
    return Number.isFinite(v) ? v : 0;
  } catch (_) {
    return 0;
  }
}

export function readNormalised(state) {
  try {
    const n = state.getNormalisedValue();
    return Number.isFinite(n) ? clamp(n, 0, 1) : 0;
  } catch (_) {
    return 0;
  }
}

/** Whether the relay has told its range; before that the library would map values onto 0..1. */
function rangeKnown(state) {
  try {
    return typeof state.properties.name === "string" && state.properties.name !== "";
  } catch (_) {
    return false;
  }
}

export function setNormalised(state, n) {
  if (!rangeKnown(state))
    return;  // refused: the value would land in the wrong range
  try {
    state.setNormalisedValue(clamp(n, 0, 1));
  } catch (_) {
    // ignored: the display follows the next value notification
  }
}

export function readToggle(id) {
  try {
    return toggles.get(id).getValue() === true;
  } catch (_) {
    return false;
  }
}

export function setToggle(id, on) {
  try {
    toggles.get(id).setValue(on);
  } catch (_) {
    // ignored
  }
}

export function rangeStart(state) {
  try {
    return Number(state.properties.start) || 0;
  } catch (_) {
    return 0;
  }
}
