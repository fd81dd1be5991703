// The two dialogs, How to Use (the manual in four languages) and Settings
// (version, update notice, maker's links), and the update hook the editor calls.
import { callNative, listen } from "./bridge.mjs";
import { $ } from "./dom.mjs";

/** The maker's pages; they open outside the page through openURL. */
const MAKER_LINKS = {
  linkWebsite: "https://www.delka-audio.example/selmo",
  linkManual: "https://www.delka-audio.example/selmo/manual",
  linkSupport: "mailto:support@delka-audio.example",
};
const DIALOGS = [
  { button: "infoBtn", overlay: "infoOv", close: "infoX" },
  { button: "setBtn", overlay: "setOv", close: "setX" },
];
const MANUAL_START_LANGUAGE = "en";
// Texts from the network or the cache never exceed these lengths on screen.
const MAX_VERSION_LENGTH = 32;
const MAX_URL_LENGTH = 2048;

function wireDialogs() {
  for (const d of DIALOGS) {
    const overlay = $(d.overlay);
    listen($(d.button), "click", () => overlay.classList.add("on"));
    listen($(d.close), "click", () => overlay.classList.remove("on"));
    listen(overlay, "click", (e) => {
      if (e.target === overlay)
        overlay.classList.remove("on");
    });
  }
  listen(window, "keydown", (e) => {
    if (e.key === "Escape")
      for (const d of DIALOGS)
        $(d.overlay).classList.remove("on");
  });
}

/** Copies the five illustrations into each language's strip, captioned in that language. */
function fillHowStrips() {
  const art = $("howStripTpl").content;
  for (const strip of document.querySelectorAll(".howStrip")) {
    strip.appendChild(art.cloneNode(true));
    const captions = strip.dataset.captions.split("|");
    strip.querySelectorAll("figcaption").forEach((c, i) => {
      c.textContent = captions[i] || "";
    });
  }
}

function showLanguage(lang) {
  for (const b of $("langSeg").querySelectorAll("button"))
    b.classList.toggle("on", b.dataset.lang === lang);
  for (const block of document.querySelectorAll(".manLang"))
    block.classList.toggle("on", block.dataset.lang === lang);
}

function wireLanguages() {
  listen($("langSeg"), "click", (e) => {
    const b = e.target.closest("button[data-lang]");
    if (b)
      showLanguage(b.dataset.lang);
  });
  showLanguage(MANUAL_START_LANGUAGE);
}

function wireLinks() {
  for (const [id, url] of Object.entries(MAKER_LINKS))
    listen($(id), "click", (e) => {
      e.preventDefault();
      callNative("openURL", url);
    });
}

const shortText = (v, max) => (typeof v === "string" ? v.slice(0, max) : "");
const downloadUrl = (v) => (typeof v === "string" && v.length <= MAX_URL_LENGTH && /^https:\/\//i.test(v) ? v : "");

const updateNotice = { url: "", downloadWired: false };

/** Shows a status of the update check: the version, and the notice and dot exactly while an update is available. */
function applyUpdateStatus(status) {
  if (status === null || typeof status !== "object" || Array.isArray(status))
    return;
  const current = shortText(status.currentVersion, MAX_VERSION_LENGTH);
  if (current !== "")
    $("setVersionVal").textContent = current;  // text, never markup
  const latest = shortText(status.latestVersion, MAX_VERSION_LENGTH);
  const available = status.updateAvailable === true && latest !== "";
  $("setUpdateRow").classList.toggle("on", available);
  $("setBtnDot").classList.toggle("on", available);
  if (!available)
    return;
  $("setUpdateVer").textContent = "v" + latest + " available";
  updateNotice.url = downloadUrl(status.updateUrl);
  if (!updateNotice.downloadWired) {
    updateNotice.downloadWired = true;
    listen($("setUpdateDl"), "click", () => {
      if (updateNotice.url !== "")
        callNative("openURL", updateNotice.url);
    });
  }
}

export function startHelpAndUpdates() {
  wireDialogs();
  wireLinks();
  window.__DELKA_VERSION__ = applyUpdateStatus;
  callNative("getUpdateStatus").then(applyUpdateStatus);
  fillHowStrips();
  wireLanguages();
}
