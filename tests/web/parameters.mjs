// The plug-in's 38 parameters as the editor's relays describe them to the page.
// The fake native bridge answers the page's relay requests from this table.

const DIVISIONS = ["1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16",
                   "1/16T", "1/32"];

const slider = (id, start, end, interval, skew, value, label) =>
  ({ kind: "slider", id, start, end, interval, skew, value, label });
const combo = (id, choices, index) => ({ kind: "combo", id, choices, index });
const toggle = (id) => ({ kind: "toggle", id, value: false });

/** Host order; values are the defaults in each parameter's own unit. */
export const PARAMETERS = [
  slider("spin", -100, 100, 0.1, 1, 50, "%"),
  slider("speed", 0.1, 20, 0.01, 0.4, 2, "Hz"),
  slider("power", 0, 100, 0.1, 1, 45, "%"),
  slider("mix", 0, 100, 0.1, 1, 100, "%"),
  slider("color", 0, 100, 0.1, 1, 0, "%"),
  combo("lfoWave", ["Sine", "Triangle", "Saw"], 0),
  toggle("tempoSync"),
  combo("syncDiv", DIVISIONS, 4),
  combo("mode", ["Move", "Kick"], 0),
  slider("panRange", 0, 100, 0.1, 1, 80, "%"),
  slider("filterRange", 0, 100, 0.1, 1, 60, "%"),
  slider("dopplerRange", 0, 100, 0.1, 1, 30, "%"),
  toggle("trigger"),
  slider("kickSensitivity", 0, 100, 0.1, 1, 55, "%"),
  slider("kickAttack", 0, 500, 0.1, 0.35, 5, "ms"),
  slider("kickRelease", 0, 1000, 0.1, 0.35, 50, "ms"),
  slider("save", 0, 100, 0.1, 1, 0, "%"),
  slider("keeperPos", 0, 100, 0.1, 1, 64, "%"),
  combo("saveTimeMode", ["Flight", "Free", "Sync"], 0),
  slider("saveTime", 10, 1500, 1, 0.4, 300, "ms"),
  combo("saveSyncDiv", DIVISIONS, 7),
  slider("saveFeedback", 0, 100, 0.1, 1, 60, "%"),
  slider("saveTone", 0, 100, 0.1, 1, 50, "%"),
  slider("saveLevel", 0, 150, 0.1, 1, 100, "%"),
  slider("outputLevel", -24, 12, 0.1, 1, 0, "dB"),
  slider("shimmerPitch", -24, 24, 1, 1, 12, "st"),
  combo("space", ["Ethereal", "Gated Space", "Gated Amb.", "Long Plate", "Epic Hall"], 0),
  slider("width", 0, 200, 1, 1, 100, "%"),
  toggle("lowAnchor"),
  combo("background", ["Dawn", "Noon", "Dusk", "Night"], 1),
  combo("voicing", ["Auto", "Luminescent", "Iridescent", "Radiant", "Luster", "Dark Essence"], 0),
  toggle("pencilActive"),
  toggle("pencilLock"),
  slider("loft", -100, 100, 0.1, 1, 0, "%"),
  combo("character", ["Manual", "Curly", "Rocket", "Lofty", "Jinx"], 0),
  slider("strikerChaos", 0, 100, 0.1, 1, 0, "%"),
  slider("keeperChance", 0, 100, 0.1, 1, 0, "%"),
  combo("keeper", ["Classic", "Wall", "Turbo", "Bounce", "Phantom"], 0),
];

/** The native functions the editor registers at this stage. */
export const NATIVE_FUNCTIONS = ["setAdvOpen", "setPencilCurve", "clearPencilCurve", "getPencilCurve",
                                 "savePreset", "loadPreset", "deletePreset", "getPresetList",
                                 "getCurrentPreset", "exportPreset", "importPreset", "openURL", "getUpdateStatus"];
