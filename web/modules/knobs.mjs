// Knobs and faders: the drag gestures, the painted dials and the bindings of
// continuous and stepping knobs to their relays.
import { listen, listenRelay } from "./bridge.mjs";
import { $, clamp } from "./dom.mjs";
import { DIVS, SDIVS, combo, readChoice, readNormalised, readScaled, readToggle, rangeStart, setChoice, setNormalised,
         slider, toggle } from "./params.mjs";
import { guarded } from "./report.mjs";
import { store } from "./store.mjs";

const KNOB_ACCENTS = {
  striker: { ring: "#E8721E", glow: "232,114,30" },
  keeper: { ring: "#1FA6C4", glow: "31,166,196" },
  none: { ring: "#3E7BD6", glow: "62,123,214" },
};

/** Vertical drag on an element, with the pointer captured for the whole gesture. */
export function bindVerticalDrag(el, { start, move, end }) {
  let dragging = null;
  listen(el, "pointerdown", (e) => {
    if (e.button !== 0 || dragging)
      return;
    const ctx = start(e);
    if (ctx === false)
      return;
    dragging = { y: e.clientY, pointerId: e.pointerId, ctx };
    store.set("heldControls", store.get("heldControls") + 1);
    // Capture keeps the gesture when the pointer leaves the element; it works without.
    guarded("capturing the pointer", () => el.setPointerCapture(e.pointerId));
    e.preventDefault();
  });
  listen(el, "pointermove", (e) => {
    if (dragging && e.pointerId === dragging.pointerId)
      move(dragging.y - e.clientY, dragging.ctx);
  });
  const finish = (e) => {
    if (!dragging || e.pointerId !== dragging.pointerId)
      return;
    const ctx = dragging.ctx;
    dragging = null;
    store.set("heldControls", store.get("heldControls") - 1);
    end(ctx);
  };
  listen(el, "pointerup", finish);
  listen(el, "pointercancel", finish);
}

/** Paints a knob's ring: groove, value arc and pointer notch. */
function drawDial(ctx, D, n, centred, accent = KNOB_ACCENTS.none) {
  const c = D / 2, r = D / 2 - 4;
  const a0 = 0.75 * Math.PI, a1 = 2.25 * Math.PI;
  const av = a0 + (a1 - a0) * clamp(n, 0, 1);
  ctx.clearRect(0, 0, D, D);
  ctx.lineCap = "round";
  ctx.shadowBlur = 0;
  ctx.beginPath();
  ctx.arc(c, c, r, a0, a1);
  ctx.strokeStyle = "rgba(50,70,95,.34)";
  ctx.lineWidth = 3.4;
  ctx.stroke();

  const top = 1.5 * Math.PI;
  const from = centred ? Math.min(top, av) : a0;
  const to = centred ? Math.max(top, av) : av;
  if (to - from > 1e-4) {
    ctx.beginPath();
    ctx.arc(c, c, r, from, to);
    ctx.strokeStyle = accent.ring;
    ctx.lineWidth = 3;
    ctx.shadowColor = `rgba(${accent.glow},0.7)`;
    ctx.shadowBlur = 7;
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.moveTo(c + Math.cos(av) * (r - 13), c + Math.sin(av) * (r - 13));
  ctx.lineTo(c + Math.cos(av) * (r - 4), c + Math.sin(av) * (r - 4));
  ctx.strokeStyle = "#26303B";
  ctx.lineWidth = 2.4;
  ctx.shadowColor = `rgba(${accent.glow},0.5)`;
  ctx.shadowBlur = 4;
  ctx.stroke();
  ctx.shadowBlur = 0;
}

/** The parts of a knob element: its ring painter and its value text. */
function knobParts(id) {
  const el = $(id);
  const canvas = el.querySelector("canvas");
  const accent = KNOB_ACCENTS[el.dataset.accent] || KNOB_ACCENTS.none;
  const valueText = el.querySelector(".kval");
  const paint = (n, centred, text) => {
    const D = canvas.clientWidth || 52;
    const scale = 2;  // drawn at twice the displayed size, like the hero
    if (canvas.width !== D * scale) {
      canvas.width = D * scale;
      canvas.height = D * scale;
    }
    const ctx = canvas.getContext("2d");
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    drawDial(ctx, D, n, centred, accent);
    if (valueText.textContent !== text)
      valueText.textContent = text;
  };
  return { el, paint };
}

const signed = (v) => (v > 0 ? "+" : "") + v;
const fmtInt = (v) => String(Math.round(v));
export const fmtSigned = (v) => signed(Math.round(v));
export const fmtPercent = (v) => Math.round(v) + "%";
export const fmtMs = (v) => Math.round(v) + " ms";
export const fmtTone = (v) => signed(Math.round((v - 50) * 2));
export const fmtSemitones = (v) => signed(Math.round(v)) + " st";
const fmtHz = (v) => v.toFixed(1) + "Hz";
export const fmtDb = (v) => {
  const text = v.toFixed(1);
  return (Number(text) === 0 ? "0.0" : (v > 0 ? "+" : "") + text) + " dB";
};

/** A continuous knob: 200 px of vertical travel spans the whole (skewed) range. */
export function bindKnob(id, state, format = fmtInt, forceCentred = false) {
  const { el, paint } = knobParts(id);
  const centred = () => forceCentred || rangeStart(state) < 0;
  const repaint = () => paint(readNormalised(state), centred(), format(readScaled(state.name)));
  bindVerticalDrag(el, {
    start: () => {
      const from = readNormalised(state);
      state.sliderDragStarted();
      return from;
    },
    move: (dy, from) => {
      setNormalised(state, from + dy / 200);
      repaint();
    },
    end: () => state.sliderDragEnded(),
  });
  listen(el, "dblclick", () => {
    setNormalised(state, centred() ? 0.5 : 0);
    repaint();
  });
  listenRelay(state.valueChangedEvent, repaint);
  listenRelay(state.propertiesChangedEvent, repaint);
  repaint();
  return repaint;
}

/** A stepping drag: whole steps of stepPx from the index at pointer down. */
function steppingDrag(stepPx, readIndex, writeIndex, last) {
  return {
    start: () => readIndex(),
    move: (dy, from) => writeIndex(clamp(from + Math.round(dy / stepPx), 0, last)),
    end: () => {},
  };
}

/** A discrete knob over a choice parameter (the Space knob). */
export function bindComboKnob(id, state, names) {
  const { el, paint } = knobParts(id);
  const last = names.length - 1;
  const repaint = () => {
    const i = clamp(readChoice(state, state.name), 0, last);
    paint(last > 0 ? i / last : 0, false, names[i]);
  };
  const write = (i) => {
    setChoice(state, state.name, i);
    repaint();
  };
  bindVerticalDrag(el, steppingDrag(26, () => readChoice(state, state.name), write, last));
  listen(el, "dblclick", () => write(0));
  listenRelay(state.valueChangedEvent, repaint);
  repaint();
}

/** Speed: the free rate in Hz, or the note division while tempo sync is on. */
export function bindSpeedKnob() {
  const speed = slider("speed"), div = combo("syncDiv"), sync = toggle("tempoSync");
  const { el, paint } = knobParts("k_speed");
  const repaint = () => {
    if (readToggle("tempoSync")) {
      const i = readChoice(div, "syncDiv");
      paint(i / (DIVS.length - 1), false, DIVS[i]);
    } else {
      paint(readNormalised(speed), false, fmtHz(readScaled("speed")));
    }
  };
  bindVerticalDrag(el, {
    start: () => {
      if (readToggle("tempoSync"))
        return { steps: true, from: readChoice(div, "syncDiv") };
      const from = readNormalised(speed);
      speed.sliderDragStarted();
      return { steps: false, from };
    },
    move: (dy, g) => {
      if (g.steps)
        setChoice(div, "syncDiv", clamp(g.from + Math.round(dy / 18), 0, DIVS.length - 1));
      else
        setNormalised(speed, g.from + dy / 200);
      repaint();
    },
    end: (g) => {
      if (!g.steps)
        speed.sliderDragEnded();
    },
  });
  for (const ev of [speed.valueChangedEvent, speed.propertiesChangedEvent, div.valueChangedEvent, sync.valueChangedEvent])
    listenRelay(ev, repaint);
  repaint();
  return repaint;
}

/** Time: "Flight", milliseconds in Free, a note division in Sync; follows the mode the page shows. */
export function bindSaveTimeKnob() {
  const time = slider("saveTime"), sdiv = combo("saveSyncDiv");
  let curSdiv = readChoice(sdiv, "saveSyncDiv");
  const { el, paint } = knobParts("k_stime");
  const repaint = () => {
    if (store.get("saveTimeMode") === 2)
      paint(curSdiv / (SDIVS.length - 1), false, SDIVS[curSdiv]);
    else
      paint(readNormalised(time), false, store.get("saveTimeMode") === 0 ? "Flight" : Math.round(readScaled("saveTime")) + "ms");
  };
  bindVerticalDrag(el, {
    start: () => {
      if (store.get("saveTimeMode") === 0)
        return false;
      if (store.get("saveTimeMode") === 2)
        return { steps: true, from: curSdiv };
      const from = readNormalised(time);
      time.sliderDragStarted();
      return { steps: false, from };
    },
    move: (dy, g) => {
      if (g.steps) {
        curSdiv = clamp(g.from + Math.round(dy / 16), 0, SDIVS.length - 1);
        setChoice(sdiv, "saveSyncDiv", curSdiv);
      } else {
        setNormalised(time, g.from + dy / 200);
      }
      repaint();
    },
    end: (g) => {
      if (!g.steps)
        time.sliderDragEnded();
    },
  });
  listenRelay(time.valueChangedEvent, repaint);
  listenRelay(time.propertiesChangedEvent, repaint);
  listenRelay(sdiv.valueChangedEvent, () => {
    curSdiv = readChoice(sdiv, "saveSyncDiv");
    repaint();
  });
  store.follow("saveTimeMode", repaint);
  repaint();
}

/** A horizontal fader: a press jumps to the pointer, a drag follows it, one gesture each. */
function bindHorizontalDrag(track, state, onStart, onEnd, repaint) {
  let pointerId = null;
  const setFrom = (e) => {
    const r = track.getBoundingClientRect();
    setNormalised(state, clamp((e.clientX - r.left) / r.width, 0, 1));
    repaint();
  };
  listen(track, "pointerdown", (e) => {
    if (e.button !== 0 || pointerId !== null)
      return;
    pointerId = e.pointerId;
    store.set("heldControls", store.get("heldControls") + 1);
    onStart();
    state.sliderDragStarted();
    // Capture keeps the gesture when the pointer leaves the element; it works without.
    guarded("capturing the pointer", () => track.setPointerCapture(e.pointerId));
    setFrom(e);
    e.preventDefault();
  });
  listen(track, "pointermove", (e) => {
    if (e.pointerId === pointerId)
      setFrom(e);
  });
  const finish = (e) => {
    if (e.pointerId !== pointerId)
      return;
    pointerId = null;
    store.set("heldControls", store.get("heldControls") - 1);
    onEnd();
    state.sliderDragEnded();
  };
  listen(track, "pointerup", finish);
  listen(track, "pointercancel", finish);
}

const ZERO_N = 24 / 36;  // 0 dB on the -24..+12 dB track

export function bindFader(state, format) {
  const track = $("outTrack"), fill = $("outFill"), thumb = $("outThumb"), text = $("outVal");
  const repaint = () => {
    const n = readNormalised(state);
    thumb.style.left = n * 100 + "%";
    fill.style.left = Math.min(n, ZERO_N) * 100 + "%";
    fill.style.width = Math.abs(n - ZERO_N) * 100 + "%";
    text.textContent = format(readScaled(state.name));
  };
  bindHorizontalDrag(track, state, () => {}, () => {}, repaint);
  listen(track, "dblclick", () => {
    setNormalised(state, ZERO_N);
    repaint();
  });
  listenRelay(state.valueChangedEvent, repaint);
  listenRelay(state.propertiesChangedEvent, repaint);
  repaint();
}

export function bindColorFader(state) {
  const fader = $("colorFader"), wrap = $("colorTrackWrap");
  const repaint = () => {
    const pct = readNormalised(state) * 100;
    $("colorFill").style.width = pct + "%";
    $("colorThumb").style.left = pct + "%";
    $("colorVal").textContent = fmtPercent(readScaled("color"));
  };
  bindHorizontalDrag(wrap, state, () => fader.classList.add("drag"), () => fader.classList.remove("drag"), repaint);
  listen(wrap, "dblclick", () => {
    setNormalised(state, 0);
    repaint();
  });
  listenRelay(state.valueChangedEvent, repaint);
  listenRelay(state.propertiesChangedEvent, repaint);
  repaint();
}

