// The hero's flight: the display values from the native side, the frame loop
// that draws the scene with them (only while the picture changes), and the
// canvas's pointer handling (the keeper drag and the pencil stroke).
import { listen, listenRelay } from "./bridge.mjs";
import { $, clamp } from "./dom.mjs";
import { ballBox, grazeFlickBox, keeperBox, kickFlashBox, saveLabelBox, strikerBox, strikerPoseBox,
         watermarkBox } from "./heroDamage.mjs";
import { drawBall, drawGrazeFlick, drawGuide, drawKeeper, drawKickFlash, drawSaveLabel, drawStriker, drawStroke,
         drawTrail, drawWatermark, keeperPose, keeperXFor, pathPoint, SCENES, scene, stillLayer, strikerPose,
         trailBalls } from "./heroScene.mjs";
import { hasSlider, readChoiceOf, readScaled, relayStates, setNormalised, slider } from "./params.mjs";
import { SpriteStack, unionOf } from "./heroSprites.mjs";
import { drawingEnabled, finishDraw } from "./pencil.mjs";
import { guarded } from "./report.mjs";
import { store } from "./store.mjs";

/** Display values from the native side, kept here and drawn by the next frame. */
const flight = {
  realPos: -1,
  autoSpin: null,
  autoLoft: null,
  autoKeeperPos: null,
  autoSaved: 1,
  echoDelaySec: 0,
};

export function onViz(payload) {
  let v = payload;
  if (Array.isArray(v))
    v = v[0];
  else if (v !== null && typeof v === "object")
    v = v.value;
  const pos = typeof v === "number" && !Number.isNaN(v) ? v : -1;
  if (pos !== flight.realPos) {
    flight.realPos = pos;
    wakeHero();
  }
}

export function onAuto(payload) {
  if (payload === null || typeof payload !== "object" || Array.isArray(payload))
    return;
  const num = (v) => typeof v === "number" && Number.isFinite(v);
  const before = Object.values(flight);
  if (num(payload.spin))
    flight.autoSpin = payload.spin;
  if (num(payload.loft))
    flight.autoLoft = payload.loft;
  if (num(payload.keeper))
    flight.autoKeeperPos = payload.keeper;
  if ("saved" in payload)
    flight.autoSaved = payload.saved === true ? 1 : 0;
  if (num(payload.delaySec))
    flight.echoDelaySec = payload.delaySec;
  if (Object.values(flight).some((v, i) => v !== before[i]))
    wakeHero();
}

const reducedMotion = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)").matches : false;

/** Canvas state between frames. */
const hero = {
  canvas: null,
  ctx: null,
  t: 0,
  prevCrossT: 0,
  frame: 0,
  lastKeeperX: null,
  contacts: [],
  keeperDrag: null,
  running: false,
  changed: false,
  selLeft: "",
  lastDraw: null,
  /** What the last frame drew: the still parts and path it showed, and the boxes its moving parts covered. */
  drawnScene: null,
  /** The boxes of the striker's canvas that the last frame drew anew. */
  strikerParts: [],
  /** The small canvases of the moving parts, bottom to top (heroSprites.mjs). */
  sprites: null,
};

/**
 * The striker's box, which also holds the kick flash: one fixed box of whole
 * pixels, drawn on the striker's canvas with the piece of the path and of a
 * stroke being drawn that crosses it, since those lie over him.
 */
function strikerArea(geo) {
  return unionOf([strikerBox(geo), kickFlashBox(geo)], geo.W, geo.H);
}

/** The path and a stroke being drawn, over the striker and the kick flash and under the ball. */
function drawPaths(ctx, geo, shot, stroke) {
  drawGuide(ctx, geo, shot);
  if (stroke !== null && stroke.length >= 2)
    drawStroke(ctx, stroke);
}

/** The big canvas: the still layer, and the path and a stroke being drawn outside the striker's box. */
function drawStill(ctx, geo, shot, layer, stroke) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.shadowBlur = 0;
  ctx.drawImage(layer, 0, 0);
  const [x, y, w, h] = strikerArea(geo);
  ctx.beginPath();
  ctx.rect(0, 0, geo.W, geo.H);
  ctx.rect(x, y, w, h);
  ctx.clip("evenodd");
  drawPaths(ctx, geo, shot, stroke);
  ctx.restore();
}

const MAX_CONTACTS = 4;

/** Whether two boxes [x, y, width, height] share any area. */
function boxesMeet(a, b) {
  return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

/** Everything one frame needs from the parameters and the native side. */
function readShot() {
  const pct = (id) => readScaled(id) / 100;
  const shot = {
    spin: pct("spin"),
    loft: pct("loft"),
    keeperFrac: clamp(pct("keeperPos"), 0.15, 0.9),
    save: pct("save"),
    power: clamp(pct("power"), 0, 1),
    colour: clamp(pct("color"), 0, 1),
    feedback: clamp(pct("saveFeedback"), 0, 1),
    mode: readChoiceOf("mode"),
    speed: Math.max(0.1, readScaled("speed")),
    sceneIndex: readChoiceOf("background"),
    curve: store.get("pencilOn") ? store.get("drawnCurve") : null,
  };
  if (readScaled("strikerChaos") > 0 && flight.autoSpin !== null) {
    shot.spin = flight.autoSpin / 100;
    if (flight.autoLoft !== null)
      shot.loft = flight.autoLoft / 100;
  }
  const chance = readScaled("keeperChance") > 0;
  if (chance && flight.autoKeeperPos !== null)
    shot.keeperFrac = clamp(flight.autoKeeperPos / 100, 0.15, 0.9);
  shot.saved = chance ? flight.autoSaved === 1 : shot.save >= 0.5;
  shot.saveVis = shot.saved && shot.save < 0.5 ? 0.7 : shot.save;
  shot.grazeFrac = !shot.saved && shot.save >= 0.12 && shot.save < 0.5 ? (shot.save - 0.12) / 0.38 : 0;
  shot.echoVis = shot.saved ? shot.saveVis : 0.6 * shot.grazeFrac;
  shot.boostAlpha = 1 + shot.colour;
  shot.boostReach = 1 + 0.3 * shot.colour;
  return shot;
}


/** The flight position drawn this frame. */
function advancePosition(shot, steps) {
  if (flight.realPos >= 0)
    return flight.realPos;
  if (shot.mode === 1)
    return 0;
  if (reducedMotion)
    return hero.t;
  let t = hero.t + 0.004 * (shot.speed / 2) * steps;
  if (t > 1)
    t -= 1;
  return t;
}

/** Records a keeper contact when the ball crosses the keeper this frame. */
function noteContact(shot, keeperX, ip, t, now) {
  const grazing = shot.grazeFrac > 0;
  if ((shot.saved || grazing) && hero.prevCrossT < shot.keeperFrac && t >= shot.keeperFrac) {
    hero.contacts.push({ time: now, amount: shot.echoVis > 0.05 ? shot.echoVis : 0.45, x: keeperX, y: ip.y });
    if (hero.contacts.length > MAX_CONTACTS)
      hero.contacts.shift();
  }
  hero.prevCrossT = t;
  const maxAge = 11 * flight.echoDelaySec * 1000 + 400;
  hero.contacts = hero.contacts.filter((c) => now - c.time <= maxAge);
}

/** How far the keeper reaches for the ball, and whether he leaps or dives. */
function keeperReach(geo, shot, ip, t) {
  const timing = clamp(t / shot.keeperFrac, 0, 1);
  const maxReach = shot.saved ? 1 : shot.grazeFrac > 0 ? 0.45 + 0.5 * shot.grazeFrac : 0;
  return { reach: timing * maxReach, leap: ip.y < geo.g - 110 };
}

/** The echo ghosts due now, as balls { x, y, r, alpha }. */
function echoGhosts(shot, now) {
  const d = flight.echoDelaySec * 1000;
  const ghosts = [];
  if (flight.echoDelaySec <= 0.002 || hero.contacts.length === 0)
    return ghosts;
  const fb = shot.feedback;
  const ratio = 0.42 + 0.54 * fb;
  const fade = Math.min(0.85 * d, 300);
  for (const c of hero.contacts) {
    for (let n = 1; n <= 10; n++) {
      const age = now - (c.time + n * d);
      if (age < 0)
        break;
      const strength = c.amount * Math.pow(ratio, n - 1);
      if (strength < 0.04)
        break;
      if (age > fade)
        continue;
      const life = 1 - age / fade;
      ghosts.push({ x: c.x - (1 - life) * 46 * (0.45 + 0.5 * fb), y: c.y - 12 * (1 - life), r: Math.max(4, 9 - 0.5 * n),
                    alpha: 0.7 * strength * life });
    }
  }
  return ghosts;
}



/** Keeper can be dragged only when the echo time follows the flight, and only
    with a keeper position to set (there is none without a native side). */
const keeperDraggable = () => store.get("saveTimeMode") === 0 && hasSlider("keeperPos");

/** One frame of the hero scene. */
function draw(now, steps = 1) {
  const { canvas, ctx } = hero;
  const geo = scene(canvas.width, canvas.height);
  const shot = readShot();
  const keeperX = keeperXFor(geo, shot);
  hero.lastKeeperX = keeperX;
  const pal = SCENES[shot.sceneIndex];
  const axisAlpha = !store.get("pencilOn") ? 0.5 : store.get("drawnCurve") ? 0.52 : 0.72;
  const layer = stillLayer(geo, shot, pal, axisAlpha);

  const t = advancePosition(shot, steps);
  hero.t = t;
  const tb = shot.saved && t > shot.keeperFrac ? shot.keeperFrac : t;
  const ip = pathPoint(geo, shot, shot.keeperFrac);
  noteContact(shot, keeperX, ip, t, now);
  const kickPhase = shot.mode === 1 && flight.realPos < 0 ? 0.65 : t;
  const inFlight = shot.mode === 0 || flight.realPos >= 0;
  const flash = inFlight && 1 - t / 0.12 > 0.02;
  const stroke = store.get("stroke");
  const ballAt = (u) => pathPoint(geo, shot, u);
  const trail = trailBalls(ballAt, tb, shot.power);
  const { reach, leap } = keeperReach(geo, shot, ip, t);
  const keeper = { kx: keeperX, ip, reach, leap, kind: store.get("keeper"), saved: shot.saved,
                   arrows: keeperDraggable(), frame: hero.frame };
  const ghosts = echoGhosts(shot, now);
  const ball = { ...ballAt(tb), r: 8 + tb * (6 + 12 * shot.power) };
  const saveLabel = shot.saved && t > shot.keeperFrac + 0.03;
  const graze = shot.grazeFrac > 0 && t > shot.keeperFrac && t < shot.keeperFrac + 0.16;

  const keeperArea = keeperBox(geo, keeperPose(geo, keeper), keeperX);
  const ballBoxes = (balls) => balls.map((b) => ballBox(b.x, b.y, b.r));

  // The still parts, the path, a stroke being drawn and the watermark are the
  // same as in the last frame unless one of these changed; only then is the
  // big canvas drawn.
  const stillScene = [geo.W, geo.H, shot.sceneIndex, shot.colour, axisAlpha, shot.spin, shot.loft, shot.power,
                      shot.curve, store.get("pencilOn"), stroke === null ? 0 : stroke.length];
  const sameScene = hero.drawnScene !== null && stillScene.every((v, i) => Object.is(v, hero.drawnScene[i]));
  if (!sameScene) {
    drawStill(ctx, geo, shot, layer, stroke);
    const watermark = !store.get("pencilOn");
    hero.sprites.watermark.draw(watermark ? [watermarkBox(geo)] : [], (c) => drawWatermark(c, geo));
  }
  hero.drawnScene = stillScene;

  const { sprites } = hero;
  // The striker bobs within his box: only where he stood and stands, and the
  // kick flash, are drawn anew while the path and the scene stay.
  const strikerParts = [strikerPoseBox(strikerPose(geo, kickPhase, hero.frame))];
  if (flash)
    strikerParts.push(kickFlashBox(geo));
  sprites.striker.drawPart([strikerArea(geo)], [...hero.strikerParts, ...strikerParts], !sameScene, (c) => {
    drawStriker(c, geo, pal, kickPhase, store.get("player"), hero.frame);
    if (flash)
      drawKickFlash(c, geo, t, shot.power);
    drawPaths(c, geo, shot, stroke);
  });
  hero.strikerParts = strikerParts;
  // The trail lies under the keeper and the echo ghosts, the ball over them;
  // while the trail touches neither it goes on the ball's canvas, which saves
  // a canvas changing every frame.
  const trailBoxes = ballBoxes(trail), ghostBoxes = ballBoxes(ghosts);
  const trailApart = !trailBoxes.some((b) => [keeperArea, ...ghostBoxes].some((o) => boxesMeet(b, o)));
  sprites.trail.follow(trailApart ? [] : trailBoxes, (c) => drawTrail(c, trail));
  sprites.keeper.follow([keeperArea], (c) => drawKeeper(c, geo, pal, keeper));
  placeKeeperSelector(keeperX / geo.W);
  sprites.ghosts.draw(ghostBoxes, (c) => {
    for (const g of ghosts)
      drawBall(c, g.x, g.y, g.r, g.alpha);
  });
  const ballBoxNow = ballBox(ball.x, ball.y, ball.r);
  sprites.ball.follow(trailApart ? [...trailBoxes, ballBoxNow] : [ballBoxNow], (c) => {
    if (trailApart)
      drawTrail(c, trail);
    drawBall(c, ball.x, ball.y, ball.r, 1);
  });
  sprites.label.draw(saveLabel ? [saveLabelBox(ip)] : [], (c) => drawSaveLabel(c, ip, t, shot.keeperFrac, hero.frame));
  sprites.graze.draw(graze ? [grazeFlickBox(ip)] : [], (c) => drawGrazeFlick(c, ip, t, shot));
  hero.frame += steps;
  return keepsMoving(shot);
}

/**
 * Whether the picture changes by itself, with no new event: the ball runs
 * on its own in Move until the processor reports a flight position, and echo
 * ghosts pulse and fade after a contact. Anything else that changes the scene
 * arrives as an event and wakes the drawing (wakeHero).
 */
function keepsMoving(shot) {
  const runsAlone = shot.mode === 0 && flight.realPos < 0 && !reducedMotion;
  return runsAlone || hero.contacts.length > 0;
}

function placeKeeperSelector(fraction) {
  const left = (fraction * 100).toFixed(2) + "%";
  if (left !== hero.selLeft) {
    hero.selLeft = left;
    $("keeperSel").style.left = left;
  }
}

/**
 * The hero is drawn while its picture changes and not otherwise: every frame
 * while it moves by itself (keepsMoving), else once after each change that
 * wakes it: a new flight position or display value, a parameter, the pencil,
 * the selectors, a stroke. A scene at rest asks for no frames at all, since
 * each frame repaints the whole hero, and with software rendering that
 * repaint was nearly all the open editor's work. Nothing is drawn while the
 * page is hidden.
 *
 * The native side sends new display values at most 30 times a second, so a
 * faster display gets every second frame skipped: drawing the same position
 * twice would only double the web view's work. The idle motions and the
 * ball's own run keep their pace by counting display frames of 1/60 s; they
 * pause while the scene is at rest.
 */
const FRAME_MS = 1000 / 60;
const MIN_DRAW_INTERVAL_MS = 1000 / 30 - 4;  // a little slack for frame jitter

function tick(now) {
  if (document.hidden) {
    hero.running = false;
    hero.lastDraw = null;
    return;
  }
  const elapsed = hero.lastDraw === null ? Infinity : now - hero.lastDraw;
  let moving = true;
  if (elapsed >= MIN_DRAW_INTERVAL_MS) {
    hero.changed = false;
    moving = draw(now, hero.lastDraw === null ? 1 : Math.min(4, elapsed / FRAME_MS));
    hero.lastDraw = now;
  }
  if (moving || hero.changed)
    requestAnimationFrame(tick);
  else
    hero.running = false;
}

export function startAnimation() {
  if (hero.running)
    return;
  hero.running = true;
  requestAnimationFrame(tick);
}

/** Something the hero shows has changed: draw it at the next frame. */
function wakeHero() {
  hero.changed = true;
  if (hero.ctx)
    startAnimation();
}

/** Every parameter, and the page's own state that the scene shows, can change the picture. */
function wakeHeroOnChanges() {
  const { sliders, combos, toggles } = relayStates();
  for (const [, state] of [...sliders, ...combos, ...toggles]) {
    listenRelay(state.valueChangedEvent, wakeHero);
    if (state.propertiesChangedEvent)
      listenRelay(state.propertiesChangedEvent, wakeHero);
  }
  for (const key of ["saveTimeMode", "player", "keeper", "pencilOn", "pencilLocked", "drawnCurve", "stroke"])
    store.follow(key, wakeHero);
}

/** Pointer position in canvas pixels. */
function canvasPoint(e) {
  const r = hero.canvas.getBoundingClientRect();
  return { x: (e.clientX - r.left) * hero.canvas.width / r.width,
           y: (e.clientY - r.top) * hero.canvas.height / r.height };
}

function keeperHit(p) {
  if (!keeperDraggable())
    return false;
  const geo = scene(hero.canvas.width, hero.canvas.height);
  let kx = hero.lastKeeperX;
  if (kx === null) {
    const u = clamp(readScaled("keeperPos") / 100, 0.15, 0.9), spin = readScaled("spin") / 100;
    kx = geo.fx + (geo.gx - geo.fx) * (u - spin * u * (1 - u));
  }
  return Math.abs(p.x - kx) < 64 && p.y > geo.g - 170;
}

function dragKeeperTo(p) {
  const geo = scene(hero.canvas.width, hero.canvas.height);
  setNormalised(slider("keeperPos"), clamp((p.x - geo.fx) / (geo.gx - geo.fx), 0.18, 0.9));
}

export function setupCanvas() {
  hero.canvas = $("scope");
  hero.ctx = hero.canvas.getContext("2d");
  const c = hero.canvas;
  // In the order the parts are laid over each other.
  hero.sprites = new SpriteStack(c, ["striker", "trail", "keeper", "ghosts", "ball", "watermark", "label",
                                     "graze"]).sprites;
  listen(c, "pointerdown", (e) => {
    if (e.button !== 0)
      return;
    const p = canvasPoint(e);
    if (keeperHit(p)) {
      hero.keeperDrag = e.pointerId;
    } else if (drawingEnabled()) {
      store.set("stroke", [p]);
    } else {
      return;
    }
    // Capture keeps the gesture when the pointer leaves the element; it works without.
    guarded("capturing the pointer", () => c.setPointerCapture(e.pointerId));
    e.preventDefault();
  });
  listen(c, "pointermove", (e) => {
    const p = canvasPoint(e);
    if (hero.keeperDrag === e.pointerId) {
      dragKeeperTo(p);
    } else if (store.get("stroke") !== null) {
      store.get("stroke").push(p);  // in place: the store does not hear of it
      wakeHero();
    } else {
      c.style.cursor = keeperHit(p) ? "grab" : drawingEnabled() ? "crosshair" : "grab";
    }
  });
  const end = (e) => {
    if (hero.keeperDrag === e.pointerId) {
      hero.keeperDrag = null;
    } else if (store.get("stroke") !== null) {
      const stroke = store.get("stroke");
      store.set("stroke", null);
      finishDraw(stroke, scene(hero.canvas.width, hero.canvas.height));
    }
  };
  listen(c, "pointerup", end);
  listen(c, "pointercancel", end);
  listen(document, "visibilitychange", () => {
    if (!document.hidden)
      startAnimation();
  });
  wakeHeroOnChanges();
}
