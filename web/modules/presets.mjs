// The preset browser: the menu of presets by category, the arrows, save,
// delete, import and export, and the short message when one did not happen.
import { callNative, later, listen, listenBackend } from "./bridge.mjs";
import { $ } from "./dom.mjs";

/** Order of the menu's categories; others follow in the order they first appear. */
const CAT_ORDER = ["Featured", "Vocals", "Synth & Keys", "Guitar", "Bass", "Drums & Percussion", "Pads & Ambient",
                   "FX & Transitions", "Characters", "Wildcards", "User"];
const DEFAULT_SETTING = "Default Setting";

let presetList = [];
let flatOrder = [];
let curPresetName = "Kick-Off";

/** Moves the browser's and the history tools' markup into the header. */
export function placePresetMarkup() {
  const parts = $("presetMarkup").content;
  const bar = $("presetBar");
  const nameBtn = $("pNameBtn");
  for (const node of [...parts.querySelector(".pArrows").children])
    bar.insertBefore(node, nameBtn);
  nameBtn.append(parts.querySelector(".pChev"));
  bar.append(parts.querySelector("#pMenu"));
  bar.append(parts.querySelector("#pMsg"));
  document.querySelector(".hdrR").prepend(parts.querySelector(".histTools"));
}

/** An element with a class and plain text: names from files are never markup. */
function textElement(tag, className, text) {
  const e = document.createElement(tag);
  e.className = className;
  e.textContent = text;
  return e;
}

function trashButton() {
  const b = document.createElement("button");
  b.type = "button";
  b.tabIndex = -1;
  b.className = "pTrash";
  b.title = "Delete preset";
  const svgNs = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(svgNs, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("class", "icon");
  for (const d of ["M3 6h18", "M8 6V4h8v2", "M19 6l-1 14H6L5 6", "M10 11v6", "M14 11v6"]) {
    const path = document.createElementNS(svgNs, "path");
    path.setAttribute("d", d);
    svg.append(path);
  }
  b.append(svg);
  return b;
}

function isPresetEntry(p) {
  return p !== null && typeof p === "object" && typeof p.name === "string" && p.name.length > 0;
}

/** Groups in menu order: CAT_ORDER first, then the other categories as they first appear. */
function groupPresets(list) {
  const groups = new Map();
  for (const p of list) {
    const category = typeof p.category === "string" ? p.category : "";
    if (!groups.has(category))
      groups.set(category, []);
    groups.get(category).push(p);
  }
  const order = CAT_ORDER.filter((c) => groups.has(c));
  for (const c of groups.keys())
    if (!CAT_ORDER.includes(c))
      order.push(c);
  return order.map((category) => ({ category, presets: groups.get(category) }));
}

function presetItem(p) {
  const item = document.createElement("div");
  item.className = "pItem";
  item.dataset.name = p.name;
  item.append(textElement("span", "pCheck", "✓"), textElement("span", "pName", p.name));
  if (p.factory !== true)
    item.append(trashButton());
  return item;
}

function renderList() {
  const catList = $("pCatList");
  catList.replaceChildren();
  flatOrder = [];
  for (const group of groupPresets(presetList)) {
    const row = document.createElement("div");
    row.className = "pCat";
    row.append(textElement("span", "pCatName", group.category), textElement("span", "pCatArrow", "◀"));
    const fly = document.createElement("div");
    fly.className = "pFly";
    for (const p of group.presets) {
      fly.append(presetItem(p));
      flatOrder.push(p.name);
    }
    row.append(fly);
    catList.append(row);
  }
  setCur(curPresetName);
  placeFlyouts();
}

/** Lifts a flyout by what would run past the window's bottom, so that it opens
    level with its row where there is room and ends inside the window where
    there is not (the style sheet caps its height to the window). */
function placeFlyout(fly) {
  const margin = parseFloat(getComputedStyle(fly).getPropertyValue("--fly-margin")) || 0;
  fly.style.top = "";
  const display = fly.style.display;
  fly.style.display = "block";  // measured as it opens, whether or not it is open now
  const rowTop = fly.parentElement.getBoundingClientRect().top;
  const overrun = rowTop + fly.offsetHeight - (window.innerHeight - margin);
  fly.style.display = display;
  const lift = Math.min(Math.max(overrun, 0), Math.max(rowTop - margin, 0));
  if (lift > 0)
    fly.style.top = -lift + "px";
}

/** Places every flyout while the menu is open: its rows have moved only when
    it opened, the list changed or the window's size changed. */
function placeFlyouts() {
  if (!$("presetBar").classList.contains("open"))
    return;
  for (const fly of $("pCatList").querySelectorAll(".pFly"))
    placeFlyout(fly);
}

function refreshList() {
  return callNative("getPresetList").then((list) => {
    presetList = Array.isArray(list) ? list.filter(isPresetEntry) : [];
    renderList();
  });
}

/** Shows a name as the current preset and marks it in the menu. */
function setCur(name) {
  curPresetName = name;
  $("pCur").textContent = name;
  for (const item of $("pCatList").querySelectorAll(".pItem"))
    item.classList.toggle("on", item.dataset.name === name);
  $("pDefaultBtn").classList.toggle("on", name === DEFAULT_SETTING);
}

function showCurrentFromNative() {
  return callNative("getCurrentPreset").then((name) => {
    if (typeof name === "string" && name.length > 0)
      setCur(name);
  });
}

/** The preset asked for and not yet answered: the arrows step on from it, so quick
    clicks walk the menu even before the name shown has changed. */
let loadingPresetName = null;

const PRESET_MESSAGE_MS = 6000;
const PRESET_MESSAGE_MAX_CHARS = 200;
let presetMessageTimer = null;

/** A short sentence under the preset bar for a save, load, delete or import
    that did not happen; it goes after a while or when the menu opens. */
function showPresetMessage(text) {
  const box = $("pMsg");
  box.textContent = text.slice(0, PRESET_MESSAGE_MAX_CHARS);
  box.classList.add("on");
  clearTimeout(presetMessageTimer);
  presetMessageTimer = later(PRESET_MESSAGE_MS, hidePresetMessage);
}

function hidePresetMessage() {
  $("pMsg").classList.remove("on");
}

/** True when the native side's answer to a save, load or delete says it happened;
    otherwise shows its reason (or the fallback when it gave none, as when the
    editor is going away). */
function presetActionDone(answer, fallback) {
  const isAnswer = answer !== null && typeof answer === "object";
  if (isAnswer && answer.ok === true)
    return true;
  const reason = isAnswer && typeof answer.message === "string" && answer.message.length > 0 ? answer.message : fallback;
  showPresetMessage(reason);
  return false;
}

/** What the rest of the page does once a preset has loaded (given at start-up). */
let afterPresetLoad = () => {};

/** The only way the page loads a preset; the knobs follow through their relays.
    The name shown changes only when the load happened, and is then asked for
    again, so that the page and the plug-in agree whatever the file held. */
function doLoad(name) {
  loadingPresetName = name;
  return callNative("loadPreset", name).then((answer) => {
    if (loadingPresetName === name)
      loadingPresetName = null;
    if (presetActionDone(answer, `"${name}" could not be loaded.`)) {
      setCur(name);
      afterPresetLoad();
    }
    return showCurrentFromNative();
  });
}

function loadAndMark(name) {
  doLoad(name);
}

function closeMenu() {
  $("presetBar").classList.remove("open");
  $("pSaveRow").classList.remove("on");
}

function toggleSaveRow() {
  const row = $("pSaveRow");
  const show = !row.classList.contains("on");
  row.classList.toggle("on", show);
  if (show) {
    $("pSaveName").value = "";
    $("pSaveName").focus();
  }
}

function doSave() {
  const input = $("pSaveName");
  const name = input.value.trim();
  if (name.length === 0)
    return;
  // The native side refuses names that cannot be a file or that a built-in
  // preset answers for, and a write that fails; the name changes only when the
  // preset was saved, and asking again afterwards shows the name it really kept.
  callNative("savePreset", name).then((answer) => {
    if (presetActionDone(answer, `"${name}" could not be saved.`))
      setCur(name);
    return showCurrentFromNative();
  });
  input.value = "";
  closeMenu();
}

function stepPreset(delta) {
  const n = flatOrder.length;
  if (n === 0)
    return;
  const i = flatOrder.indexOf(loadingPresetName ?? curPresetName);
  loadAndMark(flatOrder[(((i + delta) % n) + n) % n]);
}

function onPresetListClick(e) {
  const item = e.target.closest(".pItem");
  if (!item)
    return;
  if (e.target.closest(".pTrash")) {
    const name = item.dataset.name;
    callNative("deletePreset", name).then((answer) => presetActionDone(answer, `"${name}" could not be deleted.`));
    return;
  }
  loadAndMark(item.dataset.name);
  closeMenu();
}

/** Wires the browser; afterLoad runs after every preset the page loaded. */
export function wirePresetBrowser(afterLoad) {
  afterPresetLoad = afterLoad;
  const bar = $("presetBar");
  listen(bar, "click", (e) => e.stopPropagation());
  listen(document, "click", closeMenu);
  listen($("pNameBtn"), "click", () => {
    hidePresetMessage();
    bar.classList.toggle("open");
    placeFlyouts();
  });
  listen(window, "resize", placeFlyouts);
  listen($("pPrev"), "click", () => stepPreset(-1));
  listen($("pNext"), "click", () => stepPreset(1));
  listen($("pCatList"), "click", onPresetListClick);
  listen($("pDefaultBtn"), "click", () => {
    loadAndMark(DEFAULT_SETTING);
    closeMenu();
  });
  listen($("pSaveAsBtn"), "click", toggleSaveRow);
  listen($("pSaveBtn"), "click", doSave);
  listen($("pSaveName"), "keydown", (e) => {
    e.stopPropagation();  // typing a name never triggers the page's shortcuts
    if (e.key === "Enter")
      doSave();
  });
  listen($("pExportBtn"), "click", () => callNative("exportPreset"));
  listen($("pImportBtn"), "click", () => callNative("importPreset"));
  listenBackend("presetListUpdated", (payload) => {
    refreshList();
    // An import refused after its dialog closed says why with the list.
    if (payload !== null && typeof payload === "object" && typeof payload.message === "string"
        && payload.message.length > 0)
      showPresetMessage(payload.message);
  });

  refreshList();
  showCurrentFromNative();
}
