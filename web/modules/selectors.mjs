// The player and keeper selectors, the striker shown for the knobs as they
// stand, and the two name tags over the deck.
import { listen, listenRelay } from "./bridge.mjs";
import { $ } from "./dom.mjs";
import { bindComboKnob } from "./knobs.mjs";
import { KEEPERS, SPACES, combo, readChoice, readScaled, setChoice, setNormalised, slider } from "./params.mjs";
import { store } from "./store.mjs";

/** Player styles: the knob values (parameter units) each one sets; Manual sets none. */
const CHARACTERS = [
  { name: "Manual", spin: null, loft: null, power: null },
  { name: "Curly", spin: 75, loft: 0, power: 55 },
  { name: "Rocket", spin: 15, loft: -60, power: 85 },
  { name: "Lofty", spin: 20, loft: 65, power: 45 },
  { name: "Jinx", spin: 0, loft: 0, power: 60 },
];

function showCharacter(i) {
  store.set("player", i);
  $("charName").textContent = CHARACTERS[i].name;
  $("flowStriker").querySelector(".tagName").textContent = CHARACTERS[i].name;
}

function applyCharacter(index) {
  const i = ((index % 5) + 5) % 5;
  showCharacter(i);
  setChoice(combo("character"), "character", i);
  const style = CHARACTERS[i];
  if (style.spin === null)
    return;
  for (const id of ["spin", "loft", "power"]) {
    const st = slider(id);
    const p = st.properties;
    setNormalised(st, (style[id] - p.start) / (p.end - p.start));
  }
}

function showKeeper(i) {
  store.set("keeper", i);
  $("keeperName").textContent = KEEPERS[i];
  $("advKeeperName").textContent = KEEPERS[i];
  $("flowKeeper").querySelector(".tagName").textContent = KEEPERS[i];
  $("phantomPod").classList.toggle("off", i !== 4);
}

function applyKeeper(index) {
  const i = ((index % 5) + 5) % 5;
  showKeeper(i);
  setChoice(combo("keeper"), "keeper", i);
}

const STRIKER_TARGETS = [
  { index: 1, s: 0.75, l: 0, p: 0.55 },    // Curly
  { index: 2, s: 0.15, l: -0.6, p: 0.85 }, // Rocket
  { index: 3, s: 0.2, l: 0.65, p: 0.45 },  // Lofty
];
const STRIKER_MAX_DISTANCE = 0.55;

/** The player whose style the knobs are nearest to, or Manual when none is close. */
function inferStrikerChar() {
  const s = readScaled("spin") / 100, l = readScaled("loft") / 100, p = readScaled("power") / 100;
  let best = null, bestDistance = Infinity;
  for (const t of STRIKER_TARGETS) {
    const d = Math.hypot(s - t.s, l - t.l, p - t.p);
    if (d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  return bestDistance <= STRIKER_MAX_DISTANCE ? best.index : 0;
}

/** Shows a player for the knobs as they stand; writes no parameter. */
export function applyInferredStriker() {
  if (store.get("heldControls") > 0)
    return;
  if (readScaled("strikerChaos") > 0)
    showCharacter(readChoice(combo("character"), "character"));
  else
    showCharacter(inferStrikerChar());
}

function stopOutsideClicks(el) {
  listen(el, "pointerdown", (e) => e.stopPropagation());
  listen(el, "click", (e) => e.stopPropagation());
}

export function bindSelectors() {
  listen($("charPrev"), "click", () => applyCharacter(store.get("player") - 1));
  listen($("charNext"), "click", () => applyCharacter(store.get("player") + 1));
  const character = combo("character");
  listenRelay(character.valueChangedEvent, () => showCharacter(readChoice(character, "character")));

  for (const [prev, next] of [["keepPrev", "keepNext"], ["advKeepPrev", "advKeepNext"]]) {
    listen($(prev), "click", () => applyKeeper(store.get("keeper") - 1));
    listen($(next), "click", () => applyKeeper(store.get("keeper") + 1));
  }
  stopOutsideClicks($("playerSel"));
  stopOutsideClicks($("keeperSel"));
  stopOutsideClicks($("advKeepSel"));
  const keeper = combo("keeper");
  listenRelay(keeper.valueChangedEvent, () => showKeeper(readChoice(keeper, "keeper")));
  showKeeper(readChoice(keeper, "keeper"));
  bindComboKnob("k_space", combo("space"), SPACES);
}

/** Lays the two name tags over the knobs they name. */
export function placeNameTags() {
  const deck = $("deck").getBoundingClientRect();
  const rect = (id) => $(id).getBoundingClientRect();
  const striker = $("flowStriker"), keeper = $("flowKeeper");
  const left = rect("k_spin").left - deck.left;
  striker.style.left = left + "px";
  striker.style.width = Math.max(60, rect("k_power").right - deck.left - left) + "px";
  const save = rect("k_save");
  keeper.style.left = save.left - deck.left - 6 + "px";
  keeper.style.width = save.width + 14 + "px";
}

