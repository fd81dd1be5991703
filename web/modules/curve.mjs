// The drawn curve's arithmetic: a stroke turned into the 256 points the
// processor takes, the text that carries it and the reading of that text.
import { clamp } from "./dom.mjs";

const PENCIL_N = 256;

/** Linear read of a curve array at u in 0..1. */
export function curveSample(array, u) {
  const n = array.length;
  if (n === 0)
    return 0;
  const pos = clamp(u, 0, 1) * (n - 1);
  const i = Math.min(Math.floor(pos), n - 2);
  if (i < 0)
    return array[0];
  const f = pos - i;
  return array[i] + (array[i + 1] - array[i]) * f;
}

/** Turns a stroke (canvas pixels of the scene geo) into 256 points evenly spaced along it, lightly smoothed. */
export function buildCurve(points, geo) {
  if (points.length < 2)
    return null;
  const pts = points.map((p) => ({ x: clamp((p.x - geo.fx) / (geo.gx - geo.fx), 0, 1),
                                   y: clamp((geo.g - p.y) / (geo.g - geo.drawTop), 0, 1) }));
  const cum = [0];
  for (let i = 1; i < pts.length; i++)
    cum.push(cum[i - 1] + Math.hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y));
  const total = cum[cum.length - 1];
  const xs = new Float32Array(PENCIL_N), ys = new Float32Array(PENCIL_N);
  if (total < 1e-6) {
    xs.fill(pts[0].x);
    ys.fill(pts[0].y);
    return { xs, ys };
  }
  const rawX = new Array(PENCIL_N), rawY = new Array(PENCIL_N);
  let seg = 0;
  for (let i = 0; i < PENCIL_N; i++) {
    const dist = total * i / (PENCIL_N - 1);
    while (seg < pts.length - 2 && cum[seg + 1] < dist)
      seg++;
    const len = cum[seg + 1] - cum[seg];
    const f = len < 1e-9 ? 0 : clamp((dist - cum[seg]) / len, 0, 1);
    rawX[i] = pts[seg].x + (pts[seg + 1].x - pts[seg].x) * f;
    rawY[i] = pts[seg].y + (pts[seg + 1].y - pts[seg].y) * f;
  }
  for (let i = 0; i < PENCIL_N; i++) {
    let sx = 0, sy = 0, n = 0;
    for (let j = Math.max(0, i - 2); j <= Math.min(PENCIL_N - 1, i + 2); j++) {
      sx += rawX[j];
      sy += rawY[j];
      n++;
    }
    xs[i] = sx / n;
    ys[i] = sy / n;
  }
  return { xs, ys };
}

/** The curve as the processor takes it: x then y of each point, four decimals, commas. */
export function curveText(curve) {
  const parts = [];
  for (let i = 0; i < curve.xs.length; i++)
    parts.push(curve.xs[i].toFixed(4), curve.ys[i].toFixed(4));
  return parts.join(",");
}

/**
 * Reads a stored curve text. Every value must be a number and they must pair
 * up; anything else gives no curve rather than a partly drawn one. Values are
 * limited to 0..1 as the processor limits them, so the drawing matches the sound.
 */
export function parseCurveText(text) {
  if (typeof text !== "string" || text.trim() === "")
    return null;
  const tokens = text.split(",");
  if (tokens.length < 4 || tokens.length % 2 !== 0)
    return null;
  const values = [];
  for (const token of tokens) {
    if (!/^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(token))
      return null;
    values.push(clamp(Number(token), 0, 1));
  }
  const n = values.length / 2;
  const xs = new Float32Array(n), ys = new Float32Array(n);
  for (let i = 0; i < n; i++) {
    xs[i] = values[2 * i];
    ys[i] = values[2 * i + 1];
  }
  return { xs, ys };
}
