// Parameter bindings: the relay states by parameter ID and guarded reads and
// writes of their values. A relay that fails or has not answered yet reads as
// a neutral value and refuses writes that would land in the wrong range.
import { Juce } from "./bridge.mjs";
import { clamp } from "./dom.mjs";
import { PARAMETER_TABLE } from "./parameterTable.mjs";
import { guarded } from "./report.mjs";

/** Items of a choice parameter as the plug-in declares them. */
function itemsOf(id) {
  const entry = PARAMETER_TABLE.find((p) => p.id === id);
  if (!entry || !Array.isArray(entry.choices))
    throw new Error(`the parameter table has no choice parameter "${id}"`);
  return Object.freeze([...entry.choices]);
}

export const DIVS = itemsOf("syncDiv");
export const SDIVS = itemsOf("saveSyncDiv");
export const SPACES = itemsOf("space");
export const KEEPERS = itemsOf("keeper");

/**
 * Choice counts and defaults of every choice parameter, from the plug-in's
 * table. The relay tells its choices only after its first answer; until then
 * reads fall back to the default and sets use these counts, so a control
 * stays usable. A choice the table does not know goes by what its relay announced.
 */
const CHOICES = Object.fromEntries(PARAMETER_TABLE.filter((p) => p.kind === "combo" && Array.isArray(p.choices))
  .map((p) => [p.id, { count: p.choices.length, fallback: p.default }]));

/** Relay states by parameter ID. */
const sliders = new Map();
const combos = new Map();
const toggles = new Map();

/** The relay names of one kind that the editor announced to the page. */
function announced(kind) {
  const init = window.__JUCE__.initialisationData || {};
  return Array.isArray(init[kind]) ? init[kind].filter((id) => typeof id === "string") : [];
}

/** Takes a state for every relay the editor announced: the editor's parameters are the page's. */
export function obtainRelayStates() {
  for (const id of announced("__juce__sliders"))
    sliders.set(id, Juce.getSliderState(id));
  for (const id of announced("__juce__comboBoxes"))
    combos.set(id, Juce.getComboBoxState(id));
  for (const id of announced("__juce__toggles"))
    toggles.set(id, Juce.getToggleState(id));
}

function stateOf(states, id) {
  const state = states.get(id);
  if (state === undefined)
    throw new Error(`the editor announced no relay "${id}"`);
  return state;
}

/** The state of an announced relay; a control whose relay was not announced fails to bind, loudly. */
export const slider = (id) => stateOf(sliders, id);
export const combo = (id) => stateOf(combos, id);
export const toggle = (id) => stateOf(toggles, id);

/** Whether the editor announced any relay: without a native side there is nothing to bind. */
export const relaysAnnounced = () => sliders.size + combos.size + toggles.size > 0;

/** Every announced relay state by kind, as [id, state] pairs. */
export const relayStates = () => ({ sliders: [...sliders], combos: [...combos], toggles: [...toggles] });

/** Number of choices the relay has announced (0 before its first answer). */
function announcedChoices(state) {
  if (!state)
    return 0;
  return guarded(`reading the choices of ${state.name}`, () => {
    const choices = state.properties && state.properties.choices;
    return Array.isArray(choices) ? choices.length : 0;
  }, 0);
}

const choicesOf = (state, id) => CHOICES[id] || { count: announcedChoices(state), fallback: 0 };

/** Choice index of a combo-box state, clamped to the parameter's choices; the default when unknown. */
export function readChoice(state, id) {
  const { count, fallback } = choicesOf(state, id);
  if (!state || announcedChoices(state) < 2)
    return fallback;
  return guarded(`reading ${id}`, () => {
    const i = state.getChoiceIndex();
    return Number.isFinite(i) ? clamp(i, 0, count - 1) : fallback;
  }, fallback);
}

/** Choice index of a parameter by ID; the default when its relay is unknown or has not answered. */
export const readChoiceOf = (id) => readChoice(combos.get(id), id);

export function setChoice(state, id, index) {
  const { count } = choicesOf(state, id);
  if (count < 2)
    return;  // refused: no choices known to map the index onto
  const i = clamp(Math.round(index), 0, count - 1);
  guarded(`setting ${id}`, () => {
    if (announcedChoices(state) >= 2) {
      state.setChoiceIndex(i);
      return;
    }
    // Not announced yet: send the index in the relay's own normalised form.
    state.value = i / (count - 1);
    window.__JUCE__.backend.emitEvent(state.identifier, { eventType: "valueChanged", value: state.value });
  });
}

/** Defaults of the continuous parameters, in their own units, from the plug-in's table. */
const SLIDER_DEFAULTS = new Map(PARAMETER_TABLE.filter((p) => p.kind === "slider" && Number.isFinite(p.default))
  .map((p) => [p.id, p.default]));

/** Whether the editor announced a slider relay for the parameter. */
export const hasSlider = (id) => sliders.has(id);

/** A parameter's value in its own units. Without a relay for it (no native side, as
    in a preview) it stands at its default; a relay whose read fails gives 0. */
export function readScaled(id) {
  if (!sliders.has(id))
    return SLIDER_DEFAULTS.get(id) ?? 0;
  return guarded(`reading ${id}`, () => {
    const v = sliders.get(id).getScaledValue();
    return Number.isFinite(v) ? v : 0;
  }, 0);
}

export function readNormalised(state) {
  return guarded(`reading ${state.name}`, () => {
    const n = state.getNormalisedValue();
    return Number.isFinite(n) ? clamp(n, 0, 1) : 0;
  }, 0);
}

/** Whether the relay has told its range; before that the library would map values onto 0..1. */
function rangeKnown(state) {
  return guarded(`reading the range of ${state.name}`,
                 () => typeof state.properties.name === "string" && state.properties.name !== "", false);
}

export function setNormalised(state, n) {
  if (!rangeKnown(state))
    return;  // refused: the value would land in the wrong range
  // A failed set leaves the display as it is; it follows the next value notification.
  guarded(`setting ${state.name}`, () => state.setNormalisedValue(clamp(n, 0, 1)));
}

export function readToggle(id) {
  return guarded(`reading ${id}`, () => toggles.get(id).getValue() === true, false);
}

export function setToggle(id, on) {
  guarded(`setting ${id}`, () => toggles.get(id).setValue(on));
}

export function rangeStart(state) {
  return guarded(`reading the range of ${state.name}`, () => Number(state.properties.start) || 0, 0);
}
