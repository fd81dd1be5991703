// The boxes the hero's moving parts cover, which size and place the small
// canvases they are drawn on (heroSprites.mjs). Boxes are [x, y, width,
// height] in canvas pixels and err on the large side: what a part draws
// outside its box is lost.

/** Margin around a figure's joints: half the widest limb, its soft shadow, and the head's features. */
const FIGURE_MARGIN = 14;

/** The striker in every pose and with every head feature: he never leaves his spot. */
export function strikerBox(geo) {
  return [geo.sx - 80, geo.g - 175, 175, 195];
}

/** The striker in one pose: his joints, head feature and the kick's speed lines. */
export function strikerPoseBox(pose) {
  const { head, foot } = pose;
  const points = [pose.hip, pose.neck, pose.knee, foot, pose.standing, ...pose.hands,
                  { x: head.x - 26, y: head.y - 57 }, { x: head.x + 26, y: head.y + 16 },
                  { x: foot.x - 10, y: foot.y - 6 }, { x: foot.x + 18, y: foot.y + 10 }];
  return boundsOf(points, FIGURE_MARGIN);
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

/** The watermark's lettering, right-aligned at the bottom-right corner. */
export function watermarkBox(geo) {
  return [geo.W - 22 - 160, geo.H - 18 - 26, 164, 34];
}
