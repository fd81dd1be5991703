// The plug-in's parameters as the editor's relays describe them to the page.
// The fake native bridge answers the page's relay requests from this table.
//
// The table is the one the build writes from the plug-in's own parameter layout
// (parameter-table.json in the build tree; CTest passes its path in
// SELMO_PARAMETER_TABLE), so the page's tests never keep a copy of the layout.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

function tablePath() {
  const given = process.env.SELMO_PARAMETER_TABLE;
  if (given)
    return given;
  // Without CTest: the build tree that scripts/configure makes by default.
  return path.join(repoRoot, "build", "parameter-table.json");
}

/** The table's JSON text, as the page build reads it. */
export function parameterTableText() {
  const file = tablePath();
  if (!fs.existsSync(file))
    throw new Error(`No parameter table at ${file}: build the target selmo_parameter_table, or point ` +
                    "SELMO_PARAMETER_TABLE at the parameter-table.json of a build tree.");
  return fs.readFileSync(file, "utf8");
}

/** One table entry as the fake bridge uses it; values are the defaults in each parameter's own unit. */
function relayEntry(p) {
  if (p.kind === "slider")
    return { kind: "slider", id: p.id, start: p.start, end: p.end, interval: p.interval, skew: p.skew,
             value: p.default, label: p.label };
  if (p.kind === "combo")
    return { kind: "combo", id: p.id, choices: p.choices, index: p.default };
  return { kind: "toggle", id: p.id, value: p.default !== 0 };
}

/** The relays a table's parameters make, in host order. */
export const relayEntries = (tableText) => JSON.parse(tableText).parameters.map(relayEntry);

/** Host order. */
export const PARAMETERS = relayEntries(parameterTableText());

/** The native functions the editor registers at this stage. */
export const NATIVE_FUNCTIONS = ["setAdvOpen", "setPencilCurve", "clearPencilCurve", "getPencilCurve",
                                 "savePreset", "loadPreset", "deletePreset", "getPresetList",
                                 "getCurrentPreset", "exportPreset", "importPreset", "openURL", "getUpdateStatus"];
