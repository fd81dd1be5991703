// The parts of the hero that a frame changes. While the scene's still parts
// and the path stay as they are, a frame restores and redraws only the boxes
// that the moving figures, the ball and the effects cover now or covered in
// the last frame; the web view then repaints those boxes instead of the whole
// hero, which in software rendering is most of a frame's cost. Boxes are
// [x, y, width, height] in canvas pixels and err on the large side: what lies
// outside them must be the same in both frames.

/** Margin around a figure's joints: half the widest limb, its soft shadow, and the head's features. */
const FIGURE_MARGIN = 14;

/** The striker in every pose and with every head feature: he never leaves his spot. */
export function strikerBox(geo) {
  return [geo.sx - 80, geo.g - 175, 175, 195];
}

/** The keeper's joints, glove, head feature and drag arrows. */
export function keeperBox(geo, pose, kx) {
  const points = [pose.hip, pose.neck, pose.glove, pose.trail, ...pose.feet,
                  { x: pose.head.x - 26, y: pose.head.y - 46 }, { x: pose.head.x + 26, y: pose.head.y + 16 },
                  { x: kx - 18, y: geo.g + 16 }, { x: kx + 18, y: geo.g + 16 }];
  return boundsOf(points, FIGURE_MARGIN);
}

/** A ball (or an echo ghost) of radius r with its outline. */
export function ballBox(x, y, r) {
  return [x - r - 3, y - r - 3, 2 * r + 6, 2 * r + 6];
}

/** The kick flash at its largest, rays included. */
export function kickFlashBox(geo) {
  return [geo.fx + 8 - 95, geo.fy - 6 - 95, 190, 190];
}

/** The "SAVE!" label at its largest, tilted, with its glow; and the graze flick's arcs. */
export function saveLabelBox(ip) {
  return [ip.x - 110, ip.y - 64 - 70, 220, 140];
}

export function grazeFlickBox(ip) {
  return [ip.x - 50, ip.y - 50, 100, 100];
}

function boundsOf(points, margin) {
  const xs = points.map((p) => p.x), ys = points.map((p) => p.y);
  const x0 = Math.min(...xs) - margin, y0 = Math.min(...ys) - margin;
  return [x0, y0, Math.max(...xs) + margin - x0, Math.max(...ys) + margin - y0];
}

/** Whole pixels inside the canvas; boxes that fall outside it are dropped. */
function pixelBoxes(boxes, W, H) {
  const inside = [];
  for (const [x, y, w, h] of boxes) {
    const x0 = Math.max(0, Math.floor(x)), y0 = Math.max(0, Math.floor(y));
    const x1 = Math.min(W, Math.ceil(x + w)), y1 = Math.min(H, Math.ceil(y + h));
    if (x1 > x0 && y1 > y0)
      inside.push([x0, y0, x1 - x0, y1 - y0]);
  }
  return inside;
}

/**
 * Limits the drawing that follows to the boxes and puts the still layer back
 * inside them; the caller restores the context when the frame is drawn. The
 * layer is copied box by box, so that the web view learns of those boxes
 * only.
 */
export function clipToBoxes(ctx, boxes, layer) {
  const inside = pixelBoxes(boxes, layer.width, layer.height);
  ctx.beginPath();
  for (const [x, y, w, h] of inside)
    ctx.rect(x, y, w, h);
  ctx.clip();
  for (const [x, y, w, h] of inside)
    ctx.drawImage(layer, x, y, w, h, x, y, w, h);
}
