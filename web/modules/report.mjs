// Where the page's own failures go: the web view's console, where a developer
// (and the page tests) see them. The page carries on with a neutral value;
// the user is never shown an error dialog. Each kind of failure is reported
// once, so a relay that fails on every frame does not flood the console.

const reported = new Set();

export function reportError(what, error) {
  if (reported.has(what))
    return;
  reported.add(what);
  console.error(`SELMO page: ${what}:`, error);
}

/** The result of fn, or the neutral value (reported) when it throws. */
export function guarded(what, fn, neutral) {
  try {
    return fn();
  } catch (error) {
    reportError(what, error);
    return neutral;
  }
}
