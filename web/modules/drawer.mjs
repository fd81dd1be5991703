// The advanced drawer: the page only asks; the editor grows the window by the
// panel's height.
import { callNative, listen } from "./bridge.mjs";
import { $ } from "./dom.mjs";

let advOpen = false;
const ADV_PANEL_HEIGHT = "230px";

export function wireAdvanced() {
  const btn = $("advBtn");
  listen(btn, "click", () => {
    advOpen = !advOpen;
    btn.textContent = advOpen ? "ADVANCED \u25BE" : "ADVANCED \u25B4";
    btn.classList.toggle("on", advOpen);
    callNative("setAdvOpen", advOpen);
    const open = advOpen;
    requestAnimationFrame(() => {
      document.documentElement.style.setProperty("--advh", open ? ADV_PANEL_HEIGHT : "0px");
    });
  });
}
