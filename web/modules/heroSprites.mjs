// Small canvases stacked over the hero for the parts that move. WebKit keeps
// one damaged rectangle per canvas, so when the striker on the left and the
// keeper and ball on the right were drawn on the big canvas each frame, the
// web view repainted everything between them. Each moving part now has a
// canvas of its own, just large enough for it and moved by a transform; a
// frame then damages a few small boxes, and the big canvas is drawn only when
// its still parts change.
//
// A sprite's canvas has one pixel for each pixel of the big canvas and is
// scaled to the page as the big canvas is, so edges look the same; its boxes
// are snapped to whole pixels of the big canvas for the same reason.

/** Canvases grow in steps of this many pixels so that a box that breathes a little keeps its canvas. */
const GROWTH_STEP = 32;

export class Sprite {
  /** A sprite canvas laid over `base`, above the sprites made before it. */
  constructor(base) {
    this.base = base;
    this.canvas = document.createElement("canvas");
    this.canvas.className = "heroSprite";
    this.canvas.width = 0;
    this.canvas.height = 0;
    this.canvas.hidden = true;
    base.parentNode.insertBefore(this.canvas, this.lastSibling());
    this.ctx = this.canvas.getContext("2d");
    /** Where the sprite's area lies on the big canvas, in its pixels; read by the page's tests. */
    this.canvas.heroBox = null;
    this.drawnSize = [0, 0];
    this.placed = "";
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

  hide() {
    if (!this.canvas.hidden) {
      this.canvas.hidden = true;
      this.canvas.heroBox = null;
    }
  }

  /** Makes the canvas at least w × h, in steps, and sizes it on the page as the big canvas is scaled. */
  fit(w, h) {
    const c = this.canvas, W = this.base.width, H = this.base.height;
    if (c.width >= w && c.height >= h && this.scaledFor === W + "x" + H)
      return;
    const cw = Math.max(c.width, Math.ceil(w / GROWTH_STEP) * GROWTH_STEP);
    const ch = Math.max(c.height, Math.ceil(h / GROWTH_STEP) * GROWTH_STEP);
    if (cw !== c.width)
      c.width = cw;
    if (ch !== c.height)
      c.height = ch;
    this.drawnSize = [0, 0];
    this.scaledFor = W + "x" + H;
    // In shares of the hero, so that the page can resize it without a frame.
    c.style.width = (100 * cw / W) + "%";
    c.style.height = (100 * ch / H) + "%";
    this.placed = "";
  }

  /**
   * Moves the canvas so that its top-left pixel covers pixel (x, y) of the
   * big canvas: a translation in shares of its own size, which follows the
   * hero's size on the page as the width and height do.
   */
  place(x, y) {
    const transform = `translate(${100 * x / this.canvas.width}%, ${100 * y / this.canvas.height}%)`;
    if (transform !== this.placed) {
      this.placed = transform;
      this.canvas.style.transform = transform;
    }
    this.canvas.heroBox = [x, y];
  }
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
