#pragma once

#include "processor/PluginProcessor.h"
#include "reverb/ImpulseRender.h"
#include "support/FakePlayHead.h"

#include <functional>
#include <string>
#include <vector>

/** Whole-engine renders that pin the processor's output to the bit: a few seconds of each
    setting that matters, driven by input made of plain arithmetic (no library maths), in a
    fixed pattern of block sizes, with parameter changes at fixed samples. The golden-render
    test and scripts/make-engine-fixtures both render through here. */
namespace engine_renders
{
/** A parameter change that takes effect at the first block starting at or after `sample`. */
struct Change
{
    int sample;
    const char* id;
    float value; // in the parameter's own range
};

/** Input material. */
enum class Input
{
    drums, // decaying clicks every quarter second over quiet noise
    gappedDrums, // the same with silent stretches, a few loud hits and stray non-finite samples
    loudNoise // noise that keeps the limiter busy
};

struct Scenario
{
    std::string name;
    double rate = 48000.0; // Hz
    int maxBlock = 512; // prepared block length
    std::vector<int> blockSizes { 512 }; // cycled; 0 is an empty block
    int seconds = 3;
    Input input = Input::drums;
    bool kickOffPreset = true; // start from the default preset, else from the parameter defaults
    std::vector<Change> changes;
    bool drawnCurve = false; // a drawn curve is handed over after preparation
    double hostTempo = 0.0; // bpm; 0 = no play head
    int bypassFrom = -1, bypassTo = -1; // samples rendered through the bypass path
};

/** The settings under guard. */
const std::vector<Scenario>& scenarios();

/** Stereo output of a scenario, as rendered by a freshly built processor. */
using Render = reverb_fixture::Response;

Render render (const Scenario& scenario);

/** SHA-256, as hex, of the little-endian float bits of frames [start, end), left and right interleaved. */
std::string digest (const Render& render, size_t start, size_t end);

/** One line per second of output: "<scenario> <second> <digest>". */
std::vector<std::string> fixtureLines (const Scenario& scenario, const Render& render);
} // namespace engine_renders
