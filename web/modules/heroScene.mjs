// The hero scene's geometry and artwork: the flight path, the still layer
// (sky, ground, light, axes, goal) and the figures, ball and lettering drawn
// over it. Everything here draws what it is given; the frame count sets the
// idle motions.
import { clamp } from "./dom.mjs";
import { curveSample } from "./curve.mjs";
import { strokeWithSoftShadow } from "./softShadow.mjs";

export function scene(W, H) {
  const groundY = H - 52;
  return { W, H, g: groundY, groundY, sx: 0.11 * W, fx: 0.16 * W, fy: groundY - 8, gx: 0.83 * W,
           depth: 0.085 * W, yTop: 0.22 * H, drawTop: 0.10 * H };
}

/** Height profile of the flight along u for loft L (both as the processor computes them). */
function yOfT(tau, L) {
  if (L >= 0)
    return Math.sin(Math.PI * (1 - 0.5 * L) * tau);
  return (1 + L) * Math.sin(Math.PI * tau) - 0.5 * L;
}

/** A point of the current path in canvas pixels. */
export function pathPoint(geo, shot, u) {
  const uc = clamp(u, 0, 1);
  const span = geo.gx - geo.fx, rise = geo.g - geo.drawTop;
  if (shot.curve) {
    const x = curveSample(shot.curve.xs, uc), y = curveSample(shot.curve.ys, uc);
    return { x: geo.fx + span * x, y: geo.g - y * rise };
  }
  const x = uc - shot.spin * uc * (1 - uc);
  return { x: geo.fx + span * x, y: geo.g - shot.power * yOfT(uc, shot.loft) * rise };
}

export function keeperXFor(geo, shot) {
  if (shot.curve)
    return geo.fx + (geo.gx - geo.fx) * curveSample(shot.curve.xs, shot.keeperFrac);
  return geo.fx + (geo.gx - geo.fx) * shot.keeperFrac;
}

/**
 * The parts of the scene that stand still (sky, ground, light, axes, goal),
 * drawn once into a layer of their own and redrawn only when the scene, the
 * colour boost or the pencil mode changes: gradients, glows and outlined
 * lettering are the costly part of a frame when the view renders in software.
 */
const still = { canvas: null, key: "" };

export function stillLayer(geo, shot, pal, axisAlpha) {
  const key = [geo.W, geo.H, shot.sceneIndex, shot.colour, axisAlpha].join("|");
  if (still.key === key)
    return still.canvas;
  if (!still.canvas)
    still.canvas = document.createElement("canvas");
  still.canvas.width = geo.W;
  still.canvas.height = geo.H;
  const ctx = still.canvas.getContext("2d");
  drawBackground(ctx, geo, shot, pal);
  drawAxisHints(ctx, geo, axisAlpha);
  drawGoal(ctx, geo, pal);
  still.key = key;
  return still.canvas;
}

/** Scene palettes by background index. */
export const SCENES = [
  { name: "Dawn", figure: "#2A241C", goal: "rgba(60,50,40,.9)", net: "rgba(60,50,40,.28)", line: "rgba(60,50,40,.3)" },
  { name: "Noon", figure: "#1C1A16", goal: "rgba(255,255,255,.95)", net: "rgba(255,255,255,.5)",
    line: "rgba(255,255,255,.35)" },
  { name: "Dusk", figure: "#F6F0E4", goal: "rgba(240,235,225,.92)", net: "rgba(255,255,255,.1)",
    line: "rgba(255,255,255,.14)" },
  { name: "Night", figure: "#F2ECE0", goal: "rgba(210,205,196,.9)", net: "rgba(255,255,255,.08)",
    line: "rgba(255,255,255,.09)" },
];
const STARS = [[0.30, 0.14], [0.44, 0.26], [0.58, 0.11], [0.68, 0.30], [0.24, 0.33], [0.76, 0.18], [0.50, 0.08],
               [0.37, 0.40]];

function skyGradient(ctx, geo, stops) {
  const grad = ctx.createLinearGradient(0, 0, 0, geo.g);
  for (const [at, colour] of stops)
    grad.addColorStop(at, colour);
  return grad;
}

/** A soft round glow of colour rgb fading out from the centre. */
function glow(ctx, x, y, radius, rgb, alpha) {
  const grad = ctx.createRadialGradient(x, y, 0, x, y, radius);
  grad.addColorStop(0, `rgba(${rgb},${clamp(alpha, 0, 1)})`);
  grad.addColorStop(1, `rgba(${rgb},0)`);
  ctx.fillStyle = grad;
  ctx.fillRect(x - radius, y - radius, 2 * radius, 2 * radius);
}

function drawBackground(ctx, geo, shot, pal) {
  const { W, H, g } = geo;
  const a = shot.boostAlpha, reach = shot.boostReach;
  switch (pal.name) {
    case "Dawn":
      ctx.fillStyle = skyGradient(ctx, geo, [[0, "#9FB0D4"], [0.55, "#E9C7C0"], [1, "#F6D9A8"]]);
      ctx.fillRect(0, 0, W, g);
      ctx.fillStyle = "#D9CBB0";
      ctx.fillRect(0, g, W, H - g);
      glow(ctx, 0.5 * W, g, 0.42 * W * reach, "255,222,175", 0.5 * a);
      break;
    case "Noon": {
      ctx.fillStyle = skyGradient(ctx, geo, [[0, "#6FB0E8"], [1, "#BFE1FA"]]);
      ctx.fillRect(0, 0, W, g);
      const turf = ctx.createLinearGradient(0, g, 0, H);
      turf.addColorStop(0, "#57A93F");
      turf.addColorStop(1, "#3B7C2C");
      ctx.fillStyle = turf;
      ctx.fillRect(0, g, W, H - g);
      ctx.fillStyle = "rgba(255,255,255,0.05)";
      for (let band = 0; band < 7; band += 2)
        ctx.fillRect(band * W / 7, g, W / 7, H - g);
      drawSun(ctx, geo, a, reach);
      break;
    }
    case "Dusk":
      ctx.fillStyle = skyGradient(ctx, geo, [[0, "#151E33"], [0.6, "#3A3350"], [1, "#C1592B"]]);
      ctx.fillRect(0, 0, W, g);
      ctx.fillStyle = "#20301c";
      ctx.fillRect(0, g, W, H - g);
      glow(ctx, 0.5 * W, 0.3 * g, 0.6 * W * reach, "255,190,120", 0.18 * a);
      break;
    default:
      ctx.fillStyle = "#0A1F3A";
      ctx.fillRect(0, 0, W, H);
      glow(ctx, 0.62 * W, 0.5 * H, 0.5 * W, "76,155,232", 0.07);
      drawMoonAndStars(ctx, geo, a, reach);
  }
  ctx.strokeStyle = pal.line;
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.moveTo(24, g);
  ctx.lineTo(W - 24, g);
  ctx.stroke();
}

/** A pair of dots mirrored about cx (eyes, cheeks). */
function dotPair(ctx, cx, y, dx, r, colour) {
  ctx.fillStyle = colour;
  for (const side of [-1, 1])
    dot(ctx, cx + side * dx, y, r);
}

/** A filled disc with an optional rim. */
function disc(ctx, cx, cy, r, fill, rim, rimWidth) {
  ctx.beginPath();
  ctx.arc(cx, cy, r, 0, 2 * Math.PI);
  ctx.fillStyle = fill;
  ctx.fill();
  if (rim) {
    ctx.strokeStyle = rim;
    ctx.lineWidth = rimWidth;
    ctx.stroke();
  }
}

function drawSun(ctx, geo, a, reach) {
  const cx = 0.15 * geo.W + 140, cy = 0.20 * geo.H, R = 0.055 * Math.min(geo.W, geo.H);
  glow(ctx, cx, cy, 3.8 * R * reach, "255,210,80", 0.42 * a);
  ctx.save();
  ctx.strokeStyle = "#F4C13E";
  ctx.lineWidth = 4.5;
  ctx.lineCap = "round";
  for (let i = 0; i < 12; i++) {
    const ang = (i / 12) * 2 * Math.PI, cos = Math.cos(ang), sin = Math.sin(ang);
    line(ctx, { x: cx + cos * 1.32 * R, y: cy + sin * 1.32 * R }, { x: cx + cos * 1.82 * R, y: cy + sin * 1.82 * R });
  }
  disc(ctx, cx, cy, R, "#FFD23F", "rgba(230,150,40,.35)", 3);
  dotPair(ctx, cx, cy - 0.12 * R, 0.34 * R, 0.12 * R, "#5A3A12");
  ctx.strokeStyle = "#5A3A12";
  ctx.lineWidth = 3;
  ctx.beginPath();
  ctx.arc(cx, cy + 0.02 * R, 0.4 * R, 0.2 * Math.PI, 0.8 * Math.PI);
  ctx.stroke();
  dotPair(ctx, cx, cy + 0.22 * R, 0.56 * R, 0.14 * R, "rgba(255,140,110,.4)");
  ctx.restore();
}

function drawMoonAndStars(ctx, geo, a, reach) {
  const cx = 0.15 * geo.W + 140, cy = 0.22 * geo.H, M = 0.045 * Math.min(geo.W, geo.H);
  glow(ctx, cx, cy, 3 * M * reach, "255,246,220", 0.30 * a);
  ctx.save();
  disc(ctx, cx, cy, M, "#F6EFD8");
  ctx.strokeStyle = "rgba(120,105,78,.7)";
  ctx.lineWidth = 2.4;
  ctx.lineCap = "round";
  for (const side of [-1, 1]) {
    ctx.beginPath();
    ctx.arc(cx + side * 0.36 * M, cy - 0.1 * M, 0.16 * M, 0.1 * Math.PI, 0.9 * Math.PI);
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.arc(cx, cy + 0.2 * M, 0.18 * M, 0.2 * Math.PI, 0.8 * Math.PI);
  ctx.stroke();
  dotPair(ctx, cx, cy + 0.2 * M, 0.56 * M, 0.14 * M, "rgba(210,150,120,.28)");
  ctx.fillStyle = "rgba(255,255,255,0.5)";
  for (const [fx, fy] of STARS) {
    ctx.beginPath();
    ctx.arc(fx * geo.W, fy * geo.H, 1.4, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.restore();
}

function arrowHead(ctx, x, y, dx, dy, s) {
  const px = -dy, py = dx;
  ctx.beginPath();
  ctx.moveTo(x + dx * s, y + dy * s);
  ctx.lineTo(x + px * 0.6 * s, y + py * 0.6 * s);
  ctx.lineTo(x - px * 0.6 * s, y - py * 0.6 * s);
  ctx.closePath();
  ctx.fill();
}

/** The pan and brightness axes behind the play area. */
function drawAxisHints(ctx, geo, a) {
  const ox = 60, oy = geo.g - 10, ex = geo.gx - 34, ey = geo.drawTop + 34;
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  const pass = (colour, width, s) => {
    ctx.strokeStyle = colour;
    ctx.fillStyle = colour;
    ctx.lineWidth = width;
    ctx.beginPath();
    ctx.moveTo(ex, oy);
    ctx.lineTo(ox, oy);
    ctx.lineTo(ox, ey);
    ctx.stroke();
    arrowHead(ctx, ex, oy, 1, 0, s);
    arrowHead(ctx, ox, ey, 0, -1, s);
  };
  const halo = `rgba(6,14,30,${Math.min(0.9, a + 0.25)})`, light = `rgba(234,244,255,${a})`;
  pass(halo, 9, 23);
  pass(light, 4, 20);
  ctx.textBaseline = "middle";
  const label = (text, x, y, size, align) => {
    ctx.font = `700 ${size}px MuseoModerno, sans-serif`;
    ctx.textAlign = align;
    ctx.lineWidth = 7;
    ctx.strokeStyle = halo;
    ctx.strokeText(text, x, y);
    ctx.fillStyle = light;
    ctx.fillText(text, x, y);
  };
  label("PAN", (ox + ex) / 2, oy + 30, 40, "center");
  label("L", ox + 24, oy + 30, 40, "left");
  label("R", ex - 20, oy + 30, 40, "right");
  label("BRIGHT", 66, geo.drawTop + 104, 34, "left");
  label("DARK", 66, geo.g - 44, 34, "left");
  label("CLIMB = PITCH", geo.W / 2, geo.drawTop + 48, 34, "center");
  ctx.restore();
}

function drawGoal(ctx, geo, pal) {
  const { gx, g, yTop, depth } = geo;
  ctx.save();
  ctx.strokeStyle = pal.net;
  ctx.lineWidth = 1;
  for (let i = 0; i <= 6; i++) {
    const y = yTop + (g - yTop) * i / 6;
    ctx.beginPath();
    ctx.moveTo(gx, y);
    ctx.lineTo(gx + depth, y - 10 * i / 6);
    ctx.stroke();
  }
  for (let i = 0; i <= 5; i++) {
    const x = gx + depth * i / 5;
    ctx.beginPath();
    ctx.moveTo(x, yTop - 10 * i / 5);
    ctx.lineTo(x, g - 8 * i / 5);
    ctx.stroke();
  }
  ctx.strokeStyle = pal.goal;
  ctx.lineWidth = 5;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  ctx.moveTo(gx, g);
  ctx.lineTo(gx, yTop);
  ctx.lineTo(gx + depth, yTop - 10);
  ctx.lineTo(gx + depth, g - 8);
  ctx.stroke();
  ctx.restore();
}

const FIGURE_SHADOW_BLUR = 3, FIGURE_SHADOW_ALPHA = 0.45;

/** Round-capped figure strokes with the soft shadow every figure gets. */
function figureStyle(ctx, pal, width) {
  ctx.strokeStyle = pal.figure;
  ctx.fillStyle = pal.figure;
  ctx.lineWidth = width;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.shadowColor = `rgba(0,0,0,${FIGURE_SHADOW_ALPHA})`;
  ctx.shadowBlur = FIGURE_SHADOW_BLUR;
}

/**
 * Strokes the current path; under a figure's shadow the shadow is laid down
 * as plain strokes (softShadow.mjs says why). Filled shapes keep the
 * context's own shadow, which costs little.
 */
function stroke(ctx) {
  if (ctx.shadowBlur === FIGURE_SHADOW_BLUR)
    strokeWithSoftShadow(ctx, FIGURE_SHADOW_BLUR, FIGURE_SHADOW_ALPHA);
  else
    ctx.stroke();
}

function line(ctx, a, b) {
  ctx.beginPath();
  ctx.moveTo(a.x, a.y);
  ctx.lineTo(b.x, b.y);
  stroke(ctx);
}

/** Several straight segments stroked as one path, so the figure's shadow is drawn once. */
function limbs(ctx, segments) {
  ctx.beginPath();
  for (const [a, b] of segments) {
    ctx.moveTo(a.x, a.y);
    ctx.lineTo(b.x, b.y);
  }
  stroke(ctx);
}

function dot(ctx, x, y, r) {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fill();
}

/** A face on a head of radius r; moods: happy, grit, calm, chill, wild, shock. */
function drawFace(ctx, cx, cy, r, mood) {
  ctx.save();
  ctx.shadowBlur = 0;
  disc(ctx, cx, cy, r, "#F4EDDF", "rgba(38,28,18,.5)", 2.6);
  dotPair(ctx, cx, cy + 0.24 * r, 0.62 * r, 0.15 * r, "rgba(255,130,110,.55)");
  const ink = "#2C251D";
  ctx.fillStyle = ink;
  ctx.strokeStyle = ink;
  ctx.lineWidth = 1.8;
  ctx.lineCap = "round";
  const ey = cy - 0.02 * r;
  const eye = (side, radius) => {
    ctx.fillStyle = ink;
    dot(ctx, cx + side * 0.36 * r, ey, radius);
    ctx.fillStyle = "rgba(255,255,255,0.92)";
    dot(ctx, cx + side * 0.36 * r + radius * 0.4, ey - radius * 0.4, radius / 3);
  };
  const arc = (dy, radius, from, to) => {
    ctx.beginPath();
    ctx.arc(cx, cy + dy, radius, from * Math.PI, to * Math.PI);
    ctx.stroke();
  };
  switch (mood) {
    case "chill":
      for (const side of [-1, 1]) {
        ctx.beginPath();
        ctx.arc(cx + side * 0.36 * r, ey, 0.17 * r, 1.05 * Math.PI, 1.95 * Math.PI);
        ctx.stroke();
      }
      arc(0.16 * r, 0.26 * r, 0.14, 0.86);
      break;
    case "wild":
      eye(-1, 0.21 * r);
      eye(1, 0.11 * r);
      ctx.beginPath();
      ctx.moveTo(cx - 0.4 * r, cy + 0.32 * r);
      ctx.quadraticCurveTo(cx - 0.2 * r, cy + 0.44 * r, cx, cy + 0.3 * r);
      ctx.quadraticCurveTo(cx + 0.2 * r, cy + 0.2 * r, cx + 0.4 * r, cy + 0.42 * r);
      ctx.stroke();
      break;
    case "shock":
      for (const side of [-1, 1]) {
        ctx.beginPath();
        ctx.arc(cx + side * 0.36 * r, ey, 0.19 * r, 0, 2 * Math.PI);
        ctx.stroke();
      }
      ctx.fillStyle = ink;
      dot(ctx, cx, cy + 0.36 * r, 0.2 * r);
      break;
    default:
      eye(-1, 0.21 * r);
      eye(1, 0.21 * r);
      if (mood === "grit") {
        line(ctx, { x: cx - 0.32 * r, y: cy + 0.38 * r }, { x: cx + 0.32 * r, y: cy + 0.38 * r });
      } else if (mood === "calm") {
        arc(0.12 * r, 0.3 * r, 0.16, 0.84);
      } else {
        arc(0.04 * r, 0.38 * r, 0.1, 0.9);
      }
  }
  ctx.restore();
}

const STRIKER_MOODS = ["grit", "happy", "grit", "chill", "wild"];  // Manual, Curly, Rocket, Lofty, Jinx

/** Kick leg joints for kick phase kt (relative to the ground line, y up negative). */
function kickLeg(sx, kt, bob) {
  if (kt < 0.15) {
    const k = kt / 0.15;
    return { knee: { x: sx + 22 + 6 * k, y: -46 - 10 * k + bob }, foot: { x: sx + 30 + 24 * k, y: -12 - 78 * k + bob } };
  }
  if (kt < 0.5) {
    const s = (kt - 0.15) / 0.35;
    return { knee: { x: sx + 28 - 20 * s, y: -56 + 16 * s + bob }, foot: { x: sx + 54 - 38 * s, y: -90 + 90 * s + bob } };
  }
  if (kt > 0.82) {
    const w = (kt - 0.82) / 0.18;
    return { knee: { x: sx + 8 - 4 * w, y: -40 + bob }, foot: { x: sx + 16 - 38 * w, y: -22 * w } };
  }
  return { knee: { x: sx + 8, y: -40 + bob }, foot: { x: sx + 16, y: 0 } };
}

/** The striker's joints for kick phase kt at frame `frame`, in canvas pixels. */
export function strikerPose(geo, kt, frame) {
  const { sx, g } = geo;
  const bob = 2 * Math.sin(0.14 * frame);
  const at = (x, y) => ({ x, y: g + y });
  const leg = kickLeg(sx, kt, bob);
  return { hip: at(sx, -42 + bob), neck: at(sx - 7, -72 + bob), knee: at(leg.knee.x, leg.knee.y),
           foot: at(leg.foot.x, leg.foot.y), standing: at(sx - 18, 0),
           hands: [at(kt < 0.2 ? sx - 34 : sx - 30, -94 + bob), at(sx + 18, -58 + bob)], head: at(sx - 9, -88 + bob) };
}

export function drawStriker(ctx, geo, pal, kt, player, frame) {
  const { hip, neck, knee, foot, standing, hands, head } = strikerPose(geo, kt, frame);
  ctx.save();
  figureStyle(ctx, pal, 5);
  limbs(ctx, [[neck, hip], [hip, standing], [hip, knee], [knee, foot], [neck, hands[0]], [neck, hands[1]]]);
  const r = 15;
  drawStrikerFeature(ctx, pal, head.x, head.y - r, r, player);
  drawFace(ctx, head.x, head.y, r, STRIKER_MOODS[player] || "grit");
  if (kt < 0.16) {
    ctx.shadowBlur = 0;
    ctx.strokeStyle = "rgba(255,255,255,0.4)";
    ctx.lineWidth = 2.4;
    for (let i = 0; i < 3; i++)
      line(ctx, { x: foot.x - 2 - 4 * i, y: foot.y - 6 + 8 * i }, { x: foot.x + 18 - 4 * i, y: foot.y - 6 + 8 * i });
  }
  ctx.restore();
}

/** Hair and headwear of the shown player, drawn from the top of the head (x, top). */
function drawStrikerFeature(ctx, pal, x, top, r, player) {
  ctx.save();
  figureStyle(ctx, pal, 3);
  switch (player) {
    case 1:  // curls
      for (let i = -1; i <= 1; i++) {
        ctx.beginPath();
        ctx.arc(x + 7 * i, top - 2, 5.5, 0.1, 5.6);
        stroke(ctx);
      }
      ctx.beginPath();
      ctx.arc(x, top - 13, 6, 0, 2 * Math.PI);
      stroke(ctx);
      break;
    case 2: {  // headband and spikes
      const bandY = top + r - 0.35 * r;
      ctx.lineWidth = 3.6;
      line(ctx, { x: x - r + 1, y: bandY }, { x: x + r - 1, y: bandY });
      ctx.beginPath();
      ctx.moveTo(x + r - 1, bandY);
      ctx.lineTo(x + r + 9, bandY - 3);
      ctx.lineTo(x + r + 6, bandY + 6);
      stroke(ctx);
      ctx.lineWidth = 2.8;
      for (let i = -2; i <= 2; i++)
        line(ctx, { x: x + 4.6 * i, y: top + 1 }, { x: x + 4.6 * i * 1.2, y: top - 13 + 2 * Math.abs(i) });
      break;
    }
    case 3:  // tall wavy tuft
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.bezierCurveTo(x - 7, top - 15, x + 3, top - 25, x + 10, top - 32);
      ctx.quadraticCurveTo(x + 8, top - 36, x + 3, top - 37);
      stroke(ctx);
      dot(ctx, x + 3, top - 37, 3.2);
      break;
    case 4:  // three prongs
      for (const [dx, dy] of [[-15, -20], [0, -27], [15, -19]]) {
        line(ctx, { x, y: top + 2 }, { x: x + dx, y: top + dy });
        dot(ctx, x + dx, top + dy, 2.8);
      }
      break;
    default:
      break;
  }
  ctx.restore();
}

const KEEPER_STYLES = [
  { crouch: 0, spread: 18, width: 5, alpha: 1 },   // Classic
  { crouch: 0, spread: 27, width: 6, alpha: 1 },   // Wall
  { crouch: 9, spread: 18, width: 5, alpha: 1 },   // Turbo
  { crouch: 0, spread: 18, width: 5, alpha: 1 },   // Bounce
  { crouch: 0, spread: 18, width: 5, alpha: 0.5 }, // Phantom
];

/** The keeper's joints for a reach towards ip. */
export function keeperPose(geo, k) {
  const style = KEEPER_STYLES[k.kind] || KEEPER_STYLES[0];
  const bob = 1.5 * Math.sin(0.2 * k.frame);
  const dx = k.ip.x - k.kx, d = dx < 0 ? -1 : 1;
  const dive = k.reach * Math.min(1, Math.abs(dx) / 110);
  const hip = { x: k.kx + 26 * dive * d,
                y: geo.g - 46 + style.crouch - k.reach * (k.leap ? 46 : 6) - 20 * dive + bob };
  const neck = { x: hip.x - 2 + 16 * dive * d, y: hip.y - 28 - 3 * dive };
  const glove = { x: neck.x + (k.ip.x - neck.x) * k.reach, y: neck.y + (k.ip.y - neck.y) * k.reach };
  const trail = { x: glove.x - 10 * d, y: glove.y + (k.leap ? 11 : 17) };
  const feet = [
    { x: k.kx - style.spread - 28 * dive * d, y: geo.g - (k.leap ? 8 : 2) - 10 * dive },
    { x: k.kx + style.spread - 28 * dive * d, y: geo.g - (k.leap ? 24 : 0) - 16 * dive },
  ];
  return { style, hip, neck, glove, trail, feet, head: { x: neck.x - 2, y: neck.y - 16 } };
}

export function drawKeeper(ctx, geo, pal, k) {
  const pose = keeperPose(geo, k);
  ctx.save();
  ctx.globalAlpha = pose.style.alpha;
  figureStyle(ctx, pal, pose.style.width);
  limbs(ctx, [[pose.neck, pose.hip], [pose.hip, pose.feet[0]], [pose.hip, pose.feet[1]], [pose.neck, pose.glove],
               [pose.neck, pose.trail]]);
  dot(ctx, pose.glove.x, pose.glove.y, 5);
  const r = 14;
  drawFace(ctx, pose.head.x, pose.head.y, r, k.saved && k.reach > 0.7 ? "shock" : "calm");
  drawKeeperFeature(ctx, pal, pose.head.x, pose.head.y - r, r, k.kind, k.kx, geo.g);
  if (k.arrows) {
    ctx.shadowBlur = 0;
    ctx.globalAlpha = 0.3 + 0.4 * (0.5 + 0.5 * Math.sin(0.09 * k.frame));
    ctx.fillStyle = pal.figure;
    const y = geo.g + 9;
    for (const side of [-1, 1]) {
      ctx.beginPath();
      ctx.moveTo(k.kx + side * 15, y);
      ctx.lineTo(k.kx + side * 9, y - 4);
      ctx.lineTo(k.kx + side * 9, y + 4);
      ctx.closePath();
      ctx.fill();
    }
  }
  ctx.restore();
}

function drawKeeperFeature(ctx, pal, x, top, r, kind, kx, g) {
  ctx.save();
  figureStyle(ctx, pal, 3);
  switch (kind) {
    case 1:  // hard hat
      ctx.beginPath();
      ctx.arc(x, top + 3, 15, Math.PI, 2 * Math.PI);
      ctx.fill();
      line(ctx, { x: x - r - 4, y: top + 3 }, { x: x + r + 4, y: top + 3 });
      break;
    case 2:  // spikes
      ctx.lineWidth = 2.6;
      for (let i = -2; i <= 2; i++)
        line(ctx, { x: x + 4.6 * i, y: top + 1 }, { x: x + 4.6 * i, y: top - (12 - 3 * Math.abs(i)) });
      break;
    case 3: {  // coil spring
      ctx.lineWidth = 2.2;
      ctx.beginPath();
      ctx.moveTo(x, top);
      for (let step = 1; step <= 3; step++)
        ctx.lineTo(x + (step % 2 ? 4 : -4), top - 5 * step);
      ctx.lineTo(x, top - 16);
      stroke(ctx);
      dot(ctx, x, top - 16, 3);
      break;
    }
    case 4:  // wisp at the feet
      ctx.shadowBlur = 0;
      ctx.globalAlpha *= 0.28;
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(kx - 6, g);
      ctx.quadraticCurveTo(kx, g - 12, kx + 6, g);
      stroke(ctx);
      break;
    default:
      break;
  }
  ctx.restore();
}

/** A football: white disc, dark pentagon in the middle and seams to the rim. */
export function drawBall(ctx, x, y, r, alpha) {
  ctx.save();
  ctx.globalAlpha = clamp(alpha, 0, 1);
  ctx.shadowBlur = 0;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fillStyle = "#FFFFFF";
  ctx.fill();
  ctx.strokeStyle = "#20201c";
  ctx.lineWidth = 1.6;
  ctx.stroke();
  const corners = [];
  for (let i = 0; i < 5; i++) {
    const ang = -Math.PI / 2 + i * 2 * Math.PI / 5;
    corners.push({ x: x + Math.cos(ang) * 0.4 * r, y: y + Math.sin(ang) * 0.4 * r, ang });
  }
  ctx.beginPath();
  corners.forEach((c, i) => (i === 0 ? ctx.moveTo(c.x, c.y) : ctx.lineTo(c.x, c.y)));
  ctx.closePath();
  ctx.fillStyle = "#20201c";
  ctx.fill();
  ctx.lineWidth = 1.2;
  for (const c of corners)
    line(ctx, c, { x: x + Math.cos(c.ang) * r, y: y + Math.sin(c.ang) * r });
  ctx.restore();
}

export function drawKickFlash(ctx, geo, t, p) {
  const sf = 1 - t / 0.12;
  const cx = geo.fx + 8, cy = geo.fy - 6;
  const R = (14 + 54 * p) * sf, a = sf * (0.22 + 0.78 * p);
  const rgb = `${Math.round(150 + 105 * p)},${Math.round(200 - 150 * p)},${Math.round(245 - 200 * p)}`;
  ctx.save();
  ctx.shadowBlur = 0;
  const grad = ctx.createRadialGradient(cx, cy, 0, cx, cy, R);
  grad.addColorStop(0, `rgba(255,255,255,${a})`);
  grad.addColorStop(0.35, `rgba(${rgb},${0.8 * a})`);
  grad.addColorStop(1, `rgba(${rgb},0)`);
  ctx.fillStyle = grad;
  ctx.beginPath();
  ctx.arc(cx, cy, R, 0, 2 * Math.PI);
  ctx.fill();
  const n = 6 + Math.round(5 * p);
  ctx.strokeStyle = `rgba(${rgb},${a})`;
  ctx.lineWidth = 2;
  ctx.lineCap = "round";
  for (let i = 0; i < n; i++) {
    const ang = 2 * Math.PI * i / n + 0.3, outer = i % 2 === 0 ? 0.85 : 1.2;
    line(ctx, { x: cx + Math.cos(ang) * 0.42 * R, y: cy + Math.sin(ang) * 0.42 * R },
         { x: cx + Math.cos(ang) * outer * R, y: cy + Math.sin(ang) * outer * R });
  }
  ctx.restore();
}

export function drawGuide(ctx, geo, shot) {
  const steps = shot.curve ? 96 : 64;
  const [halo, haloWidth, core] = shot.curve ? ["rgba(10,20,38,.45)", 3.6, "rgba(198,228,255,.82)"]
                                             : ["rgba(10,20,38,.42)", 3.4, "rgba(206,230,255,.7)"];
  ctx.save();
  ctx.beginPath();
  for (let i = 0; i <= steps; i++) {
    const p = pathPoint(geo, shot, i / steps);
    if (i === 0)
      ctx.moveTo(p.x, p.y);
    else
      ctx.lineTo(p.x, p.y);
  }
  ctx.setLineDash([2, 9]);
  ctx.lineCap = "round";
  ctx.strokeStyle = halo;
  ctx.lineWidth = haloWidth;
  ctx.stroke();
  ctx.strokeStyle = core;
  ctx.lineWidth = 1.6;
  ctx.stroke();
  ctx.restore();
}

/** The motion trail's balls { x, y, r, alpha } behind the ball at tb. */
export function trailBalls(ballAt, tb, power) {
  const balls = [];
  for (let k = 1; k <= 4; k++) {
    const u = tb - 0.028 * k;
    if (u < 0)
      break;
    const p = ballAt(u);
    balls.push({ x: p.x, y: p.y, r: 0.9 * (8 + u * (6 + 12 * power)), alpha: 0.16 - 0.03 * k });
  }
  return balls;
}

export function drawTrail(ctx, balls) {
  for (const b of balls)
    drawBall(ctx, b.x, b.y, b.r, b.alpha);
}

export function drawWatermark(ctx, geo) {
  ctx.save();
  ctx.font = "700 20px MuseoModerno, sans-serif";
  ctx.textAlign = "right";
  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = "rgba(76,155,232,0.1)";
  ctx.fillText("SELMO \u25B8", geo.W - 22, geo.H - 18);
  ctx.restore();
}

export function drawSaveLabel(ctx, ip, t, keeperFrac, frame) {
  const pop = Math.min(1, (t - keeperFrac - 0.03) / 0.05);
  ctx.save();
  ctx.translate(ip.x, ip.y - 64);
  ctx.rotate(-0.06 + 0.05 * Math.sin(0.5 * frame));
  ctx.scale(0.5 + 0.4 * pop, 0.5 + 0.4 * pop);
  ctx.font = "800 32px MuseoModerno, sans-serif";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.lineJoin = "round";
  ctx.lineWidth = 6;
  ctx.strokeStyle = "#0A1F3A";
  ctx.strokeText("SAVE!", 0, 0);
  ctx.shadowColor = "rgba(150,200,245,.85)";
  ctx.shadowBlur = 14;
  ctx.fillStyle = "#96C8F5";
  ctx.fillText("SAVE!", 0, 0);
  ctx.restore();
}

export function drawGrazeFlick(ctx, ip, t, shot) {
  const q = (t - shot.keeperFrac) / 0.16;
  ctx.save();
  ctx.strokeStyle = "#BFE0FF";
  ctx.lineWidth = 2.2;
  ctx.lineCap = "round";
  ctx.globalAlpha = clamp(0.8 * shot.grazeFrac * (1 - q), 0, 1);
  for (const ang of [-0.6, 0, 0.6]) {
    ctx.beginPath();
    ctx.arc(ip.x, ip.y, 9 + 18 * q, ang - 0.22, ang + 0.22);
    ctx.stroke();
  }
  ctx.restore();
}

export function drawStroke(ctx, pts) {
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  pts.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
  ctx.strokeStyle = "rgba(8,18,36,.85)";
  ctx.lineWidth = 7;
  ctx.stroke();
  ctx.strokeStyle = "#DCEEFF";
  ctx.lineWidth = 3.4;
  ctx.shadowColor = "rgba(76,155,232,.95)";
  ctx.shadowBlur = 10;
  ctx.stroke();
  ctx.restore();
}
