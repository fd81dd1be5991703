// The page's shared state: what one part of the page sets and others read or
// follow. Every key is declared here with its start value, so a misspelt key
// fails loudly instead of reading as undefined.

const START = {
  /** Knob and fader gestures in progress; the striker inference waits while any is held. */
  heldControls: 0,
  /** Save Time mode as the page shows it: 0 Flight, 1 Free, 2 Sync. */
  saveTimeMode: 0,
  /** Player and keeper shown by the selectors (choice indices). */
  player: 0,
  keeper: 0,
  /** Pencil editor: drawn path shown instead of the computed one, and frozen. */
  pencilOn: false,
  pencilLocked: false,
  /** The drawn curve as { xs, ys } with values in 0..1, or null. */
  drawnCurve: null,
  /** The stroke being drawn, in canvas pixels (points are appended in place), or null. */
  stroke: null,
};

export function createStore(start) {
  const values = new Map(Object.entries(start));
  const followers = new Map();
  const known = (key) => {
    if (!values.has(key))
      throw new Error(`the page's store has no "${key}"`);
  };
  return {
    get(key) {
      known(key);
      return values.get(key);
    },
    /** Sets a value; those who follow the key hear of it when it changed. */
    set(key, value) {
      known(key);
      if (Object.is(values.get(key), value))
        return;
      values.set(key, value);
      for (const follow of followers.get(key) || [])
        follow(value);
    },
    /** Calls follow(value) after every change of the key; returns the removal. */
    follow(key, follow) {
      known(key);
      if (!followers.has(key))
        followers.set(key, new Set());
      followers.get(key).add(follow);
      return () => followers.get(key).delete(follow);
    },
  };
}

export const store = createStore(START);
