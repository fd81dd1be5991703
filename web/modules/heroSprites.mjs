// Small canvases stacked over the hero for the parts that move. WebKit keeps
// one damaged rectangle per canvas, so when the striker on the left and the
// keeper and ball on the right were drawn on the big canvas each frame, the
// web view repainted everything between them. Each moving part now has a
// canvas of its own, just large enough for it; a frame then damages a few
// small boxes, and the big canvas is drawn only when its still parts change.
//
// The big canvas is stretched onto the page, so each of its pixels covers a
// fraction of a page pixel and the view resamples it. A small canvas must be
// resampled on the very same grid, or its edges come out shifted and blurred
// differently from the big canvas around it: it has one pixel for each pixel
// of the big canvas, starts on a whole pixel of the big canvas, and is laid
// out at its own size in page pixels (a size that layout never rounds) and
// then scaled and moved by one matrix with the big canvas's exact scale.

/** Canvases grow in steps of this many pixels so that a box that breathes a little keeps its canvas. */
const GROWTH_STEP = 32;

/**
 * Room left around a moving part when its canvas is placed, in pixels of the
 * big canvas: the ball runs about ten of them a frame, a figure bobs by two.
 */
const ROOM = 48;

/**
 * The small canvases over one big canvas, bottom to top in the order of
 * `names`, and the big canvas's scale on the page that they all follow.
 */
export class SpriteStack {
  constructor(base, names) {
    this.base = base;
    /** Page pixels per pixel of the big canvas, across and down. */
    this.scale = [1, 1];
    this.measure();
    this.sprites = {};
    for (const name of names)
      this.sprites[name] = new Sprite(this, name);
    // The page can change the hero's size with no frame to draw (a resized
    // window, the drawer); the sprites then move and scale with it at once.
    if (typeof ResizeObserver === "function")
      new ResizeObserver(() => this.rescale()).observe(base);
  }

  measure() {
    const r = this.base.getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && this.base.width > 0 && this.base.height > 0)
      this.scale = [r.width / this.base.width, r.height / this.base.height];
  }

  rescale() {
    const [sx, sy] = this.scale;
    this.measure();
    if (sx !== this.scale[0] || sy !== this.scale[1])
      for (const sprite of Object.values(this.sprites))
        sprite.replace();
  }
}

export class Sprite {
  /** A sprite canvas for the part `name`, laid over the stack's big canvas above the sprites made before it. */
  constructor(stack, name) {
    this.stack = stack;
    this.base = stack.base;
    this.canvas = document.createElement("canvas");
    this.canvas.className = "heroSprite";
    this.canvas.dataset.part = name;
    this.canvas.width = 0;
    this.canvas.height = 0;
    this.canvas.hidden = true;
    this.base.parentNode.insertBefore(this.canvas, this.lastSibling());
    this.ctx = this.canvas.getContext("2d");
    /** Where the sprite's area lies on the big canvas, in its pixels; read by the page's tests. */
    this.canvas.heroBox = null;
    this.drawnSize = [0, 0];
    this.placed = "";
    this.at = null;
    /** The box [x, y, width, height] of the big canvas that the last draw covered, or null. */
    this.area = null;
    /** The box of the big canvas that the part drawn by follow covers now, or null. */
    this.shown = null;
  }

  /** Sprites keep the order they were made in: each goes after the base and the ones before it. */
  lastSibling() {
    let node = this.base.nextSibling;
    while (node !== null && node.classList && node.classList.contains("heroSprite"))
      node = node.nextSibling;
    return node;
  }

  /**
   * Draws `paint(ctx)` in the big canvas's coordinates, keeping only what
   * falls in the boxes ([x, y, width, height] each); with no boxes the
   * sprite is hidden.
   */
  draw(boxes, paint) {
    const area = unionOf(boxes, this.base.width, this.base.height);
    if (area === null) {
      this.hide();
      return;
    }
    const [x, y, w, h] = area;
    this.area = area;
    this.fit(w, h);
    this.place(x, y);
    const ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.drawnSize[0], this.drawnSize[1]);
    this.drawnSize = [w, h];
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    ctx.translate(-x, -y);
    paint(ctx);
    ctx.restore();
    if (this.canvas.hidden)
      this.canvas.hidden = false;
  }

  /**
   * As draw, with the canvas over the boxes `boxes`, but draws anew only
   * within the boxes `dirty` and leaves the rest as the last draw left it:
   * a part that moves within a larger still picture then damages only the
   * box it moved in. Draws all when `whole`, or when the canvas moved.
   */
  drawPart(boxes, dirty, whole, paint) {
    const area = unionOf(boxes, this.base.width, this.base.height);
    const kept = this.area;
    if (whole || area === null || this.canvas.hidden || kept === null || area.some((v, i) => v !== kept[i])) {
      this.draw(boxes, paint);
      return;
    }
    const part = unionOf(dirty, this.base.width, this.base.height);
    if (part === null)
      return;
    const [x, y, w, h] = area;
    const left = Math.max(part[0], x) - x, top = Math.max(part[1], y) - y;
    const right = Math.min(part[0] + part[2], x + w) - x, bottom = Math.min(part[1] + part[3], y + h) - y;
    if (right <= left || bottom <= top)
      return;
    const ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(left, top, right - left, bottom - top);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, right - left, bottom - top);
    ctx.clip();
    ctx.translate(-x, -y);
    paint(ctx);
    ctx.restore();
  }

  /**
   * Draws a part that moves, `paint(ctx)` kept to the boxes as draw keeps
   * it, but leaves the canvas where it lies while the part stays on it, with
   * room around it, and clears and draws only the box the part covered in
   * the last frame and the box it covers now. Moving a canvas damages the
   * page where it lay and where it lies; WebKit adds each frame's damaged
   * boxes into one region of bands, and once that region has more than a
   * few boxes in it the view repaints their whole bounding box, which with
   * the striker on the left and the keeper on the right was most of the
   * hero every frame. A canvas that stays put damages one box per frame.
   */
  follow(boxes, paint) {
    const shown = unionOf(boxes, this.base.width, this.base.height);
    const kept = this.area, last = this.shown;
    this.shown = shown;
    if (shown === null) {
      this.hide();
      return;
    }
    if (this.canvas.hidden || kept === null || last === null || !contains(kept, shown)) {
      const [x, y, w, h] = shown;
      const room = unionOf([[x - ROOM, y - ROOM, w + 2 * ROOM, h + 2 * ROOM]], this.base.width, this.base.height);
      this.draw([room], (ctx) => paintWithin(ctx, shown, paint));
      return;
    }
    const [x, y] = kept;
    const [cx, cy, cw, ch] = unionOf([last, shown], this.base.width, this.base.height);
    const ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(cx - x, cy - y, cw, ch);
    ctx.save();
    ctx.translate(-x, -y);
    paintWithin(ctx, shown, paint);
    ctx.restore();
  }

  hide() {
    this.shown = null;
    this.area = null;
    if (!this.canvas.hidden) {
      this.canvas.hidden = true;
      this.canvas.heroBox = null;
    }
  }

  /** Makes the canvas at least w × h, in steps; it is laid out at that many page pixels, scaled by place. */
  fit(w, h) {
    const c = this.canvas;
    if (c.width >= w && c.height >= h)
      return;
    const cw = Math.max(c.width, Math.ceil(w / GROWTH_STEP) * GROWTH_STEP);
    const ch = Math.max(c.height, Math.ceil(h / GROWTH_STEP) * GROWTH_STEP);
    if (cw !== c.width)
      c.width = cw;
    if (ch !== c.height)
      c.height = ch;
    this.drawnSize = [0, 0];
    c.style.width = cw + "px";
    c.style.height = ch + "px";
  }

  /**
   * Scales the canvas as the big canvas is scaled and moves it so that its
   * top-left pixel covers pixel (x, y) of the big canvas.
   */
  place(x, y) {
    const [sx, sy] = this.stack.scale;
    const transform = `matrix(${sx}, 0, 0, ${sy}, ${x * sx}, ${y * sy})`;
    if (transform !== this.placed) {
      this.placed = transform;
      this.canvas.style.transform = transform;
    }
    this.at = [x, y];
    this.canvas.heroBox = [x, y];
  }

  /** Places the canvas again after the big canvas's scale changed. */
  replace() {
    if (this.at !== null)
      this.place(this.at[0], this.at[1]);
  }
}

/** Whether box `outer` holds all of box `inner`. */
function contains(outer, inner) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2]
    && inner[1] + inner[3] <= outer[1] + outer[3];
}

/** paint(ctx), keeping only what falls in the box [x, y, width, height] of the context's current coordinates. */
function paintWithin(ctx, [x, y, w, h], paint) {
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
  paint(ctx);
  ctx.restore();
}

/** The smallest box of whole pixels inside the W × H canvas that holds all the boxes, or null if none shows. */
export function unionOf(boxes, W, H) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const [x, y, w, h] of boxes) {
    x0 = Math.min(x0, x);
    y0 = Math.min(y0, y);
    x1 = Math.max(x1, x + w);
    y1 = Math.max(y1, y + h);
  }
  x0 = Math.max(0, Math.floor(x0));
  y0 = Math.max(0, Math.floor(y0));
  x1 = Math.min(W, Math.ceil(x1));
  y1 = Math.min(H, Math.ceil(y1));
  return x1 > x0 && y1 > y0 ? [x0, y0, x1 - x0, y1 - y0] : null;
}
