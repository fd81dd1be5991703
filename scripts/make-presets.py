#!/usr/bin/env python3
"""Writes the 66 factory presets into presets/ from the table below.

Each preset starts from the values of "Kick-Off" and changes what makes it
what it is. Run it after editing the table: `scripts/make-presets.py`.
The files are committed; the build only embeds them.

The parameters themselves (which are choices and switches, the choice items,
the ranges) come from the parameter table that the build writes from the
plug-in's layout (parameter-table.json in the build tree), never from a copy
here. `--table FILE` names it; the default is $SELMO_PARAMETER_TABLE, else
build/parameter-table.json. `--check` writes nothing and fails when the files
in presets/ differ from what the table here makes of that layout (CTest runs
it), so neither the presets nor this table can drift from the parameters.

Forms the files keep on purpose (readers must accept all of them):
  - most presets leave out kickAttack, kickRelease, saveLevel and outputLevel,
    so loading them keeps the user's levels and envelope times;
  - kick presets carry kickAttack and kickRelease;
  - a few presets ("reset" form) carry the level or envelope elements without
    a value, which sets those parameters to their defaults;
  - some guitar and drum presets carry a holdPos element that older versions
    wrote; nothing reads it;
  - presets in the "saved" number form write values the way the plug-in does
    (3.0, 1.0, single-precision fractions such as 33.29999923706055).
"""

import argparse
import json
import math
import os
import struct
import sys
from xml.sax.saxutils import quoteattr

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(REPO, "presets")

# Order of the PARAM lines in every file (the default preset's own order).
ORDER = [
    "spin", "loft", "speed", "power", "mix", "color", "panRange", "filterRange",
    "dopplerRange", "save", "keeperPos", "saveTime", "saveFeedback", "saveTone",
    "shimmerPitch", "width", "kickSensitivity", "strikerChaos",
    "keeperChance", "lfoWave", "mode", "background", "voicing", "character", "keeper",
    "space", "saveTimeMode", "syncDiv", "saveSyncDiv", "tempoSync", "trigger",
    "pencilActive", "pencilLock", "lowAnchor",
]
# Where the optional elements go when a preset carries them.
AFTER = {"kickAttack": "kickSensitivity", "kickRelease": "kickAttack",
         "saveLevel": "saveTone", "outputLevel": "width", "holdPos": "keeperPos"}

# An element older versions wrote; no parameter bears its ID, and none may,
# or the values these presets carry for it would start to be loaded.
LEGACY_IDS = {"holdPos"}

KICK_OFF = {
    "spin": 60, "loft": 55, "speed": 2, "power": 50, "mix": 63, "color": 38,
    "panRange": 55, "filterRange": 50, "dopplerRange": 25, "save": 55, "keeperPos": 60,
    "saveTime": 300, "saveFeedback": 45, "saveTone": 50, "shimmerPitch": 12, "width": 100,
    "kickSensitivity": 55, "strikerChaos": 0, "keeperChance": 0, "lfoWave": 0, "mode": 0,
    "background": 1, "voicing": 0, "character": 0, "keeper": 0, "space": 0,
    "saveTimeMode": 0, "syncDiv": 4, "saveSyncDiv": 7, "tempoSync": 0, "trigger": 0,
    "pencilActive": 0, "pencilLock": 0, "lowAnchor": 0,
}


# ---------------------------------------------------------------------------
# Curves: functions of the path parameter u (0..1) giving (x, y) in 0..1;
# x is the pan position (0 left), y the height (0 ground, bright at the top).

def clamp01(v):
    return min(1.0, max(0.0, v))


def tri(phase):
    """Triangle wave 0..1..0 over one unit of phase."""
    f = phase - math.floor(phase)
    return 2 * f if f < 0.5 else 2 - 2 * f


def smoothstep(a, b, v):
    t = clamp01((v - a) / (b - a))
    return t * t * (3 - 2 * t)


def jitter(u, seed):
    """Deterministic small noise in -1..1."""
    return math.sin(u * 917.0 + seed * 12.9898) * math.cos(u * 311.0 + seed * 78.233)


def polyline(points, u):
    """Constant-speed walk along a list of points."""
    lengths = [math.dist(a, b) for a, b in zip(points, points[1:])]
    target = u * sum(lengths)
    for (a, b), length in zip(zip(points, points[1:]), lengths):
        if target <= length and length > 0:
            f = target / length
            return a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f
        target -= length
    return points[-1]


def star(u):
    pts = []
    for i in range(11):
        angle = math.pi / 2 + i * 4 * math.pi / 5
        pts.append((0.5 + 0.42 * math.cos(angle), 0.5 + 0.42 * math.sin(angle)))
    return polyline(pts, u)


def heart(u):
    t = 2 * math.pi * u
    hx = 16 * math.sin(t) ** 3
    hy = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
    return 0.5 + hx / 36, 0.55 + hy / 36


def letter_d(u):
    if u < 0.3:
        return 0.25, 0.08 + 0.84 * (u / 0.3)
    s = (u - 0.3) / 0.7
    return 0.25 + 0.55 * math.sin(math.pi * s), 0.5 + 0.42 * math.cos(math.pi * s)


CURVES = {
    "zigzag": lambda u: (0.5 + 0.45 * (2 * tri(u * 4 + 0.25) - 1), 0.35 + 0.4 * math.sin(math.pi * u)),
    "chop": lambda u: (0.15 if int(u * 8) % 2 == 0 else 0.85, [0.3, 0.7, 0.5, 0.9, 0.4, 0.8, 0.3, 0.6][min(7, int(u * 8))]),
    "whip": lambda u: (0.05 + 0.9 * smoothstep(0.45, 0.7, u), 0.2 + 0.5 * math.sin(math.pi * u) ** 2),
    "feint": lambda u: (0.5 + 0.35 * math.sin(math.pi * min(1.0, u / 0.45)) - 0.4 * smoothstep(0.45, 1.0, u),
                        0.3 + 0.35 * math.sin(math.pi * u)),
    "slap": lambda u: (0.5 + 0.25 * math.sin(6 * math.pi * u) * math.exp(-3 * u), 0.2 + 0.75 * math.exp(-6 * u)),
    "dotted": lambda u: ([0.2, 0.5, 0.8][int(u * 12) % 3], 0.35 + 0.5 * math.exp(-8 * ((u * 12) % 1.5) / 1.5)),
    "heaven": lambda u: (0.45 + 0.2 * math.sin(math.pi * u), 0.1 + 0.9 * smoothstep(0.0, 0.85, u)),
    "boomerang": lambda u: (0.1 + 0.8 * math.sin(math.pi * u), 0.5 + 0.35 * math.sin(2 * math.pi * u)),
    "dive": lambda u: (0.5 + 0.1 * math.sin(2 * math.pi * u), 0.95 * (1 - u) ** 2 + 0.03),
    "exciter": lambda u: (0.5 + 0.1 * math.sin(4 * math.pi * u), 0.15 + 0.8 * math.exp(-5 * u)),
    "divebomb": lambda u: (0.3 + 0.4 * u, 1.0 - u ** 0.5),
    "vibrato": lambda u: (0.5 + 0.1 * math.sin(16 * math.pi * u), 0.5 + 0.1 * math.sin(16 * math.pi * u + math.pi / 2)),
    "pump": lambda u: (0.5 + 0.15 * math.sin(2 * math.pi * u), 1.0 - 0.85 * math.exp(-6 * ((u * 4) % 1))),
    "pulse": lambda u: (0.5, 0.2 + 0.75 * (1.0 if (u * 4) % 1 < 0.25 else 0.0) * (1 - ((u * 4) % 1) * 2)),
    "spikes": lambda u: (0.4 if int(u * 8) % 2 == 0 else 0.6, 0.1 + 0.85 * math.exp(-10 * ((u * 8) % 1))),
    "steps": lambda u: (0.5 + 0.4 * (2 * smoothstep(0.3, 0.7, (u * 6) % 1) - 1) * (1 if int(u * 6) % 2 == 0 else -1), 0.25 + 0.1 * math.sin(12 * math.pi * u)),
    "strobe": lambda u: (0.0 if int(u * 16) % 2 == 0 else 1.0, 0.8 if int(u * 16) % 2 == 0 else 0.3),
    "shuffle": lambda u: ([0.3, 0.3, 0.7, 0.5, 0.5, 0.8][int(u * 12) % 6], 0.3 + 0.6 * math.exp(-12 * ((u * 12) % 1))),
    "ripple": lambda u: (0.15 + 0.7 * u, 0.5 + 0.25 * math.sin(12 * math.pi * u) * math.exp(-1.5 * u)),
    "tide": lambda u: (0.5 + 0.4 * math.sin(2 * math.pi * u), 0.5 + 0.3 * math.sin(2 * math.pi * u + math.pi / 2)),
    "descent": lambda u: (0.5 + 0.35 * math.cos(3 * math.pi * u) * (1 - u), 1.0 - 0.9 * u + 0.04 * math.sin(16 * math.pi * u)),
    "riser": lambda u: (0.5 + 0.4 * math.sin(6 * math.pi * u) * (1 - u), (math.exp(3 * u) - 1) / (math.exp(3) - 1)),
    "late": lambda u: (0.5 + 0.45 * smoothstep(0.8, 1.0, u), 0.1 + 0.85 * smoothstep(0.78, 0.97, u)),
    "tuner": lambda u: (0.5 + 0.4 * math.sin(3 * math.pi * u) + 0.05 * jitter(u, 1), 0.5 + 0.3 * jitter(u, 2)),
    "rainbow": lambda u: (u, math.sin(math.pi * u)),
    "buildup": lambda u: (0.5 + 0.4 * math.sin(2 * math.pi * (2 * u + 6 * u * u)), 0.1 + 0.85 * u),
    "letterD": letter_d,
    "hops": lambda u: (0.1 + 0.8 * u, abs(math.sin(5 * math.pi * u)) * (0.9 - 0.5 * u)),
    "ghost": lambda u: (0.5 + 0.3 * math.sin(2 * math.pi * u), 0.6 + 0.15 * math.sin(6 * math.pi * u)),
    "star": star,
    "heart": heart,
}


def curve_base64(name):
    import base64
    xs, ys = [], []
    for k in range(256):
        x, y = CURVES[name](k / 255)
        xs.append(clamp01(x))
        ys.append(clamp01(y))
    data = struct.pack("<256f", *xs) + struct.pack("<256f", *ys)
    return base64.b64encode(data).decode("ascii")


# ---------------------------------------------------------------------------
# The table. Fields: category, changes against Kick-Off, and optionally
# curve, form ("saved" number form), extra ("kick" carries the envelope times,
# "reset" carries valueless level elements, "reset-all" valueless level and
# envelope elements), hold (holdPos value), reversed (root attribute order).

def preset_table(params):
    """The 66 presets; choice items are named as the parameter table lists them."""
    WAVE = params.items("lfoWave")
    DIV = params.items("syncDiv")
    MODE = params.items("mode")
    TIME = params.items("saveTimeMode")
    SPACE = params.items("space")
    SCENE = params.items("background")
    VOICING = params.items("voicing")
    CHARACTER = params.items("character")
    KEEPER = params.items("keeper")

    F, V, SK, G, B, D, P, FX, C, W = ("Featured", "Vocals", "Synth & Keys", "Guitar", "Bass",
                                      "Drums & Percussion", "Pads & Ambient", "FX & Transitions",
                                      "Characters", "Wildcards")

    return {
        # Featured
        "Keeper's Save": dict(cat=F, set=dict(save=80, keeperChance=50, keeperPos=70, saveFeedback=50, speed=1.5, saveTone=55)),
        "Kick-Off": dict(cat=F, set={}),
        "Long Ball": dict(cat=F, set=dict(loft=90, spin=20, speed=0.4, panRange=90, filterRange=60, dopplerRange=35,
                                          save=60, saveFeedback=40, keeperPos=85, background=SCENE["Dusk"])),
        "Under the Lights": dict(cat=F, form="saved", set=dict(spin=40, loft=33.3, speed=1, color=45, mix=70,
                                                                keeper=KEEPER["Phantom"], space=SPACE["Epic Hall"], save=65,
                                                                background=SCENE["Night"], voicing=VOICING["Luster"])),
        "Zigzag Runner": dict(cat=F, curve="zigzag", set=dict(tempoSync=1, syncDiv=DIV["1/16"], panRange=100, filterRange=40,
                                                              dopplerRange=20, save=35)),
        # Vocals
        "Chop & Change": dict(cat=V, curve="chop", set=dict(tempoSync=1, syncDiv=DIV["1/8"], panRange=85, filterRange=30,
                                                            dopplerRange=10, mix=60, save=30, color=20)),
        "Corner Whip": dict(cat=V, curve="whip", form="saved", set=dict(spin=80, speed=1.2, panRange=90, filterRange=45,
                                                                        dopplerRange=40, save=60, keeper=KEEPER["Turbo"])),
        "One-Two": dict(cat=V, set=dict(tempoSync=1, syncDiv=DIV["1/2"], saveTimeMode=TIME["Sync"], saveSyncDiv=DIV["1/4"],
                                        keeper=KEEPER["Bounce"], save=70, saveFeedback=40, mix=55, panRange=60, color=20)),
        "Touchline": dict(cat=V, set=dict(spin=-30, loft=-60, speed=0.8, panRange=45, filterRange=20, dopplerRange=10,
                                          mix=50, save=20, width=80, color=15)),
        # Synth & Keys
        "Curly Playmaker": dict(cat=SK, set=dict(character=CHARACTER["Curly"], strikerChaos=45, spin=70, speed=1.8,
                                                 keeperChance=30, save=62, keeper=KEEPER["Bounce"])),
        "EP Tremolo Tight": dict(cat=SK, extra="reset", hold=0.5, set=dict(tempoSync=1, syncDiv=DIV["1/16"], panRange=70,
                                                                            filterRange=15, dopplerRange=5, save=0, mix=80,
                                                                            loft=-100, spin=0, color=20)),
        "Nutmeg": dict(cat=SK, set=dict(spin=-70, loft=-20, speed=2.5, keeperPos=50, keeperChance=40, save=60,
                                        keeper=KEEPER["Turbo"], character=CHARACTER["Jinx"], strikerChaos=25)),
        "Rhodes Drift": dict(cat=SK, form="saved", set=dict(speed=0.3, panRange=60, filterRange=35, dopplerRange=20,
                                                            save=60, saveFeedback=55, saveTimeMode=TIME["Free"], saveTime=420,
                                                            background=SCENE["Dusk"], saveTone=40.7)),
        "Slow Burn Striker": dict(cat=SK, extra="kick", set=dict(mode=MODE["Kick"], kickAttack=180, kickRelease=900,
                                                                 speed=0.25, filterRange=80, color=40, loft=70)),
        "Synth Laidback SC": dict(cat=SK, reversed=True, set=dict(tempoSync=1, syncDiv=DIV["1/4"], lfoWave=WAVE["Saw"],
                                                                   panRange=40, filterRange=65, save=55,
                                                                   saveTimeMode=TIME["Sync"], saveSyncDiv=DIV["1/8D"],
                                                                   spin=-20, loft=-30)),
        "The Feint": dict(cat=SK, curve="feint", set=dict(speed=1.5, panRange=95, dopplerRange=35, filterRange=45)),
        "Wing Play": dict(cat=SK, set=dict(spin=60, loft=10, panRange=100, width=150, speed=1.2, filterRange=30)),
        # Guitar
        "AG Slap Back": dict(cat=G, curve="slap", extra="reset-all", hold=0.4,
                             set=dict(saveTimeMode=TIME["Free"], saveTime=110, saveFeedback=10, save=70, saveTone=60,
                                      panRange=40, filterRange=25, speed=1)),
        "Guitar Delay Vibe": dict(cat=G, extra="reset", hold=0.6, form="saved",
                                  set=dict(saveTimeMode=TIME["Sync"], saveSyncDiv=DIV["1/8D"], save=72, saveFeedback=55,
                                           saveTone=40, speed=0.6, panRange=50, dopplerRange=30, filterRange=35)),
        "Guitar Dot Delay": dict(cat=G, curve="dotted", extra="reset-all", hold=0.5,
                                 set=dict(saveTimeMode=TIME["Sync"], saveSyncDiv=DIV["1/4D"], keeper=KEEPER["Bounce"],
                                          save=70, saveFeedback=50, tempoSync=1, syncDiv=DIV["1/1"])),
        "Guitar Heaven": dict(cat=G, curve="heaven", extra="reset-all", hold=0.7, form="saved",
                              set=dict(keeper=KEEPER["Phantom"], space=SPACE["Epic Hall"], save=78, saveFeedback=60,
                                       width=160, speed=0.3, voicing=VOICING["Luminescent"])),
        "Guitar Shimmer": dict(cat=G, extra="reset", hold=0.6,
                               set=dict(keeper=KEEPER["Phantom"], space=SPACE["Ethereal"], save=70,
                                        voicing=VOICING["Luminescent"], speed=0.5, width=140)),
        "Overlapping Boomerang": dict(cat=G, curve="boomerang", set=dict(keeper=KEEPER["Bounce"], save=65, saveFeedback=70,
                                                                         speed=0.9, panRange=80)),
        "Overlapping Run": dict(cat=G, set=dict(saveFeedback=75, save=68, speed=2.2, panRange=85, keeperPos=40)),
        "Rockabilly Slap": dict(cat=G, extra="reset-all",
                                set=dict(saveTimeMode=TIME["Free"], saveTime=90, saveFeedback=15, save=75, color=45,
                                         voicing=VOICING["Radiant"], panRange=30, filterRange=25)),
        "Whammy Dive": dict(cat=G, curve="dive", extra="reset", set=dict(dopplerRange=90, speed=0.7, filterRange=70, color=30)),
        # Bass
        "808 Bass Exciter": dict(cat=B, curve="exciter", set=dict(color=70, voicing=VOICING["Radiant"], lowAnchor=1,
                                                                  panRange=30, filterRange=25, dopplerRange=10, save=0)),
        "808 Dive-Bomb": dict(cat=B, curve="divebomb", set=dict(dopplerRange=85, mode=MODE["Kick"], speed=1,
                                                                filterRange=60, save=20, color=50)),
        "808 Vibrato": dict(cat=B, curve="vibrato", form="saved", set=dict(dopplerRange=70, speed=5, panRange=15,
                                                                           lowAnchor=1, filterRange=20, save=0)),
        "Bassline Sidechain Wobble": dict(cat=B, curve="pump", set=dict(tempoSync=1, syncDiv=DIV["1/8"], filterRange=85,
                                                                        panRange=25, lowAnchor=1, lfoWave=WAVE["Saw"],
                                                                        save=10)),
        "Penalty Spot Pulse": dict(cat=B, curve="pulse", set=dict(tempoSync=1, syncDiv=DIV["1/4"], filterRange=70,
                                                                  panRange=20, lowAnchor=1, save=15)),
        "Sub Anchor": dict(cat=B, set=dict(lowAnchor=1, voicing=VOICING["Luminescent"], background=SCENE["Night"],
                                           panRange=70, filterRange=40, save=30)),
        # Drums & Percussion
        "Drum Exciter": dict(cat=D, curve="spikes", extra="reset-all", hold=0.3,
                             set=dict(mode=MODE["Kick"], color=60, voicing=VOICING["Radiant"], kickSensitivity=60,
                                      save=25)),
        "Fade-Away Header": dict(cat=D, extra="kick", set=dict(mode=MODE["Kick"], kickAttack=2, kickRelease=600, loft=70,
                                                               filterRange=75, save=60)),
        "Hat-Trick Sweep": dict(cat=D, set=dict(tempoSync=1, syncDiv=DIV["1/16T"], filterRange=80, panRange=70,
                                                lfoWave=WAVE["Triangle"], save=20)),
        "Kick Launcher": dict(cat=D, extra="kick", set=dict(mode=MODE["Kick"], kickAttack=1, kickRelease=250,
                                                            kickSensitivity=65, speed=3, panRange=90)),
        "Stepovers": dict(cat=D, curve="steps", extra="kick", set=dict(mode=MODE["Kick"], kickAttack=0, kickRelease=120,
                                                                       speed=2, panRange=85)),
        "Strobe Striker": dict(cat=D, curve="strobe", extra="kick", form="saved",
                               set=dict(mode=MODE["Kick"], kickAttack=0, kickRelease=80, speed=8, panRange=100,
                                        filterRange=40)),
        "Trap Hat Shuffle": dict(cat=D, curve="shuffle", set=dict(tempoSync=1, syncDiv=DIV["1/16T"], panRange=75,
                                                                  filterRange=35, save=15)),
        "Volley Smash": dict(cat=D, set=dict(mode=MODE["Kick"], color=75, voicing=VOICING["Luster"],
                                             keeper=KEEPER["Wall"], save=65)),
        "Volley Snap": dict(cat=D, extra="kick", set=dict(mode=MODE["Kick"], kickAttack=0.5, kickRelease=60, speed=6,
                                                          panRange=80)),
        "Wall Slap": dict(cat=D, set=dict(keeper=KEEPER["Wall"], saveTimeMode=TIME["Sync"], tempoSync=1, save=75,
                                          mode=MODE["Kick"], syncDiv=DIV["1/8"])),
        # Pads & Ambient
        "Last Line of Defense": dict(cat=P, set=dict(keeper=KEEPER["Phantom"], space=SPACE["Epic Hall"], keeperPos=85,
                                                     save=72, speed=0.2, shimmerPitch=7, width=150)),
        "Phantom Cathedral": dict(cat=P, form="saved", set=dict(keeper=KEEPER["Phantom"], space=SPACE["Long Plate"],
                                                                voicing=VOICING["Iridescent"], save=70, speed=0.15,
                                                                width=180, saveFeedback=62.5)),
        "Ripple Bed": dict(cat=P, curve="ripple", set=dict(speed=0.35, keeper=KEEPER["Phantom"], space=SPACE["Ethereal"],
                                                           save=62, panRange=70)),
        "Slow Tide": dict(cat=P, curve="tide", set=dict(speed=0.12, panRange=80, filterRange=50, save=55,
                                                        saveFeedback=65, saveTimeMode=TIME["Free"], saveTime=900)),
        "Stoppage Time": dict(cat=P, set=dict(speed=0.1, save=85, saveFeedback=85, saveTimeMode=TIME["Free"],
                                              saveTime=1200, width=170)),
        "Wide Overlap": dict(cat=P, set=dict(width=200, keeper=KEEPER["Bounce"], save=68, saveFeedback=70,
                                             panRange=100, speed=0.5)),
        # FX & Transitions
        "Bicycle Kick": dict(cat=FX, extra="kick", set=dict(mode=MODE["Kick"], loft=100, spin=-60, kickAttack=30,
                                                            kickRelease=700, dopplerRange=70)),
        "Breakdown Descent": dict(cat=FX, curve="descent", set=dict(speed=0.25, filterRange=90, dopplerRange=50, save=60,
                                                                    keeper=KEEPER["Phantom"], space=SPACE["Long Plate"])),
        "Diving Header": dict(cat=FX, set=dict(loft=-80, dopplerRange=65, speed=1.5, filterRange=60, spin=-40)),
        "Downfield Sweep": dict(cat=FX, set=dict(speed=0.2, filterRange=95, panRange=100, lfoWave=WAVE["Saw"], loft=40)),
        "Keeper Punt": dict(cat=FX, extra="kick", set=dict(mode=MODE["Kick"], kickAttack=5, kickRelease=800, loft=100,
                                                           save=75, saveFeedback=55, keeperPos=20)),
        "Kick-Off Riser": dict(cat=FX, curve="riser", set=dict(tempoSync=1, syncDiv=DIV["1/1"], filterRange=95,
                                                               color=40)),
        "Last-Minute Winner": dict(cat=FX, curve="late", extra="kick", set=dict(mode=MODE["Kick"], kickAttack=400,
                                                                                 kickRelease=300, speed=0.5)),
        "Lo-Fi Radio Tuner": dict(cat=FX, curve="tuner", set=dict(color=80, voicing=VOICING["Dark Essence"],
                                                                  filterRange=90, dopplerRange=60, saveTone=20,
                                                                  speed=0.6)),
        "Rainbow Throw": dict(cat=FX, curve="rainbow", set=dict(speed=0.5, panRange=100, filterRange=50)),
        "The Build-Up": dict(cat=FX, curve="buildup", set=dict(tempoSync=1, syncDiv=DIV["1/1"], filterRange=85,
                                                               save=50)),
        # Characters
        "Delka": dict(cat=C, curve="letterD", set=dict(keeper=KEEPER["Phantom"], space=SPACE["Ethereal"], save=58)),
        "Hoppy": dict(cat=C, curve="hops", set=dict(keeper=KEEPER["Bounce"], speed=2.5, save=62, character=CHARACTER["Curly"])),
        "Lil Ghost": dict(cat=C, curve="ghost", set=dict(keeper=KEEPER["Phantom"], space=SPACE["Ethereal"], save=66,
                                                         background=SCENE["Night"], speed=0.4)),
        "Star Buddy": dict(cat=C, curve="star", set=dict(keeper=KEEPER["Phantom"], space=SPACE["Epic Hall"],
                                                         shimmerPitch=19, background=SCENE["Dawn"], save=60,
                                                         character=CHARACTER["Rocket"])),
        "Sweetheart": dict(cat=C, curve="heart", set=dict(voicing=VOICING["Luminescent"], background=SCENE["Dawn"],
                                                          save=60, speed=0.8)),
        # Wildcards
        "Off the Crossbar": dict(cat=W, set=dict(keeper=KEEPER["Bounce"], keeperPos=95, save=70, spin=90, loft=85,
                                                 character=CHARACTER["Jinx"], strikerChaos=40)),
        "Penalty Shootout": dict(cat=W, extra="kick", set=dict(mode=MODE["Kick"], keeperChance=50, save=80, kickAttack=1,
                                                               kickRelease=200, character=CHARACTER["Rocket"],
                                                               strikerChaos=30)),
        "Sunday League": dict(cat=W, set=dict(character=CHARACTER["Lofty"], keeperChance=60, strikerChaos=100)),
    }


# ---------------------------------------------------------------------------

class Parameters:
    """The plug-in's parameters as the build's parameter table describes them."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.by_id = {p["id"]: p for p in json.load(f)["parameters"]}

    def kind(self, pid):
        return self.by_id[pid]["kind"]

    def items(self, pid):
        """A choice's item names, each to its index."""
        return {name: index for index, name in enumerate(self.by_id[pid]["choices"])}

    def refusal(self, pid, value):
        """Why a preset may not carry this value, or None when it may."""
        p = self.by_id.get(pid)
        if p is None:
            return "%s is not a parameter" % pid
        if p["kind"] == "slider" and not p["start"] <= value <= p["end"]:
            return "%s = %r lies outside %r..%r" % (pid, value, p["start"], p["end"])
        if p["kind"] == "combo" and value not in range(len(p["choices"])):
            return "%s = %r is not one of its %d items" % (pid, value, len(p["choices"]))
        if p["kind"] == "toggle" and value not in (0, 1):
            return "%s = %r is not 0 or 1" % (pid, value)
        return None


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def number(params, pid, value, saved):
    """The value text: plain (60, 0.5) or as the plug-in saves it (60.0, 33.29999923706055)."""
    if not saved:
        return str(int(value)) if float(value).is_integer() else repr(float(value))
    if pid not in LEGACY_IDS and params.kind(pid) != "slider":
        return "%.1f" % value
    text = "%.16g" % f32(value)
    return text if any(c in text for c in ".e") else text + ".0"


def param_ids(extra, hold):
    ids = list(ORDER)
    optional = {"kick": ["kickAttack", "kickRelease"],
                "reset": ["saveLevel", "outputLevel"],
                "reset-all": ["kickAttack", "kickRelease", "saveLevel", "outputLevel"]}.get(extra, [])
    if hold is not None:
        optional.append("holdPos")
    for pid in optional:
        ids.insert(ids.index(AFTER[pid]) + 1, pid)
    return ids


def refusals(params, name, spec):
    """What in one preset the parameters do not allow."""
    values = dict(KICK_OFF)
    values.update(spec["set"])
    found = ["%s: %s" % (name, params.refusal(pid, values[pid]))
             for pid in values if params.refusal(pid, values[pid])]
    found += ["%s: %s is a parameter now, so its old values would be loaded" % (name, pid)
              for pid in param_ids(spec.get("extra"), spec.get("hold")) if pid in LEGACY_IDS and pid in params.by_id]
    return found


def render(params, spec):
    values = dict(KICK_OFF)
    values.update(spec["set"])
    if "curve" in spec:
        values["pencilActive"] = 1
        values["pencilLock"] = 1
    saved = spec.get("form") == "saved"
    extra = spec.get("extra")

    root = [("Category", spec["cat"]), ("selmoStateVersion", "2")]
    if spec.get("reversed"):
        root.reverse()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "",
             "<SelmoState " + " ".join("%s=%s" % (k, quoteattr(v)) for k, v in root) + ">"]

    for pid in param_ids(extra, spec.get("hold")):
        if pid == "holdPos":
            lines.append('  <PARAM id="holdPos" value="%s"/>' % number(params, pid, spec["hold"], saved))
        elif extra in ("reset", "reset-all") and pid in ("kickAttack", "kickRelease", "saveLevel", "outputLevel"):
            lines.append('  <PARAM id="%s"/>' % pid)
        else:
            lines.append('  <PARAM id="%s" value="%s"/>' % (pid, number(params, pid, values[pid], saved)))

    if "curve" in spec:
        lines.append('  <PencilCurve n="256" dims="2">%s</PencilCurve>' % curve_base64(spec["curve"]))
    lines.append("</SelmoState>")
    return "\n".join(lines) + "\n"


def differences(files):
    """The preset files in presets/ that are missing, changed or extra against these."""
    on_disk = {f for f in os.listdir(OUT_DIR) if f.endswith(".xml")} if os.path.isdir(OUT_DIR) else set()
    found = ["extra: %s" % f for f in sorted(on_disk - set(files))]
    for file_name, text in sorted(files.items()):
        if file_name not in on_disk:
            found.append("missing: %s" % file_name)
            continue
        with open(os.path.join(OUT_DIR, file_name), "rb") as f:
            if f.read() != text.encode("utf-8"):
                found.append("differs: %s" % file_name)
    return found


def default_table_path():
    return os.environ.get("SELMO_PARAMETER_TABLE") or os.path.join(REPO, "build", "parameter-table.json")


def main():
    parser = argparse.ArgumentParser(description="Writes (or checks) the factory presets in presets/.")
    parser.add_argument("--table", default=default_table_path(),
                        help="the build's parameter-table.json (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when presets/ differs from what this script writes")
    args = parser.parse_args()

    if not os.path.isfile(args.table):
        sys.exit("no parameter table at %s: build the target selmo_parameter_table, or name the "
                 "parameter-table.json of a build tree with --table" % args.table)
    params = Parameters(args.table)
    presets = preset_table(params)
    if len(presets) != 66:
        sys.exit("expected 66 presets, the table has %d" % len(presets))
    refused = [line for name, spec in presets.items() for line in refusals(params, name, spec)]
    if refused:
        sys.exit("presets the parameters do not allow:\n  " + "\n  ".join(refused))

    files = {name + ".xml": render(params, spec) for name, spec in presets.items()}
    if args.check:
        found = differences(files)
        if found:
            sys.exit("presets/ differs from scripts/make-presets.py (run it and commit the files):\n  "
                     + "\n  ".join(found))
        return

    os.makedirs(OUT_DIR, exist_ok=True)
    for old in os.listdir(OUT_DIR):
        if old.endswith(".xml"):
            os.remove(os.path.join(OUT_DIR, old))
    for file_name, text in files.items():
        with open(os.path.join(OUT_DIR, file_name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
