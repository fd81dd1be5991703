// The figures' soft shadow, drawn as a few plain strokes. WebKit rendering in
// software takes a slow road for a stroke with a small shadow blur: about
// 2.5 ms for one figure's limbs, whatever the canvas's size or clip, against
// 0.03 ms for the same stroke without a shadow. The figures stroke several
// such paths every frame of a flight, which made them most of the open
// editor's work. A blurred shadow around a stroke depends, to within a pixel
// at joins and ends, only on the distance from the stroke's centre line; so
// it is laid down as nested strokes, widest and faintest first, whose
// combined darkness follows the blurred profile at each step.

/** The standard normal distribution function (Abramowitz and Stegun 7.1.26, error below 1.5e-7). */
function normalCdf(x) {
  const z = Math.abs(x) / Math.SQRT2;
  const t = 1 / (1 + 0.3275911 * z);
  const erf = 1 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))))
    * Math.exp(-z * z);
  return x >= 0 ? 0.5 * (1 + erf) : 0.5 * (1 - erf);
}

/** Distance between two nested strokes' edges, in canvas pixels. */
const STEP = 0.75;

/**
 * The nested strokes for a line of width `width` whose shadow has blur
 * `blur` (the canvas's shadowBlur: a Gaussian of deviation blur / 2) and
 * darkness `alpha`: [{ width, alpha }], widest first. Each ring of the
 * shadow is covered by its own stroke and every narrower one, and gets the
 * blurred darkness at its middle; the inner one stands for the part under
 * the line, which shows through a half-transparent figure.
 */
export function shadowRings(width, blur, alpha) {
  const sigma = blur / 2, half = width / 2;
  const shade = (d) => alpha * (normalCdf((half - d) / sigma) - normalCdf((-half - d) / sigma));
  const count = Math.ceil(3 * sigma / STEP);
  const rings = [];
  let outside = 0;  // darkness of the rings already laid outside this one
  for (let k = count; k >= 0; k--) {
    const target = k === 0 ? shade(half / 2) : shade(half + (k - 0.5) * STEP);
    rings.push({ width: width + 2 * k * STEP, alpha: 1 - (1 - target) / (1 - outside) });
    outside = target;
  }
  return rings;
}

const ringCache = new Map();

/**
 * Strokes the context's current path with its own style and a soft black
 * shadow of blur `blur` and darkness `alpha` under it, as a shadow with
 * those settings would look, with the context's shadow left off.
 */
export function strokeWithSoftShadow(ctx, blur, alpha) {
  const width = ctx.lineWidth, style = ctx.strokeStyle;
  const key = `${width}|${blur}|${alpha}`;
  let rings = ringCache.get(key);
  if (rings === undefined) {
    rings = shadowRings(width, blur, alpha);
    ringCache.set(key, rings);
  }
  const blurBefore = ctx.shadowBlur;
  ctx.shadowBlur = 0;
  for (const ring of rings) {
    if (ring.alpha <= 0)
      continue;
    ctx.lineWidth = ring.width;
    ctx.strokeStyle = `rgba(0,0,0,${ring.alpha.toFixed(4)})`;
    ctx.stroke();
  }
  ctx.lineWidth = width;
  ctx.strokeStyle = style;
  ctx.stroke();
  ctx.shadowBlur = blurBefore;
}
