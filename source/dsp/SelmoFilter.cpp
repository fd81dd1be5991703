/*
 * Control side of the height-following low-pass: prepare() fixes the open cutoff and glide,
 * reset() opens it, and filterTick() moves the cutoff each control tick towards a height-driven
 * target.
 */
#include "SelmoFilter.h"
#include "ControlRate.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kTopCutoff = 20000.0f; // Hz
    constexpr double kNyquistShare = 0.45; // the open cutoff stays this far below the rate
    constexpr double kGlideSeconds = 0.012; // cutoff glide
    constexpr float kDepthCurve = 0.4f; // exponent of the depth shaping
} // namespace

float SelmoFilter::shapeDepth (float depth) noexcept { return std::pow (std::max (0.0f, depth), kDepthCurve); }

void SelmoFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lowPass.prepare (sampleRate);
    // At 44.1 kHz this gives 19845 Hz; at 48 kHz the 20 kHz top wins.
    maxCutoff = std::min ((float) (kNyquistShare * sampleRate), kTopCutoff);
    // The glide is counted in control ticks, since filterTick() runs once per tick.
    cutoffCoef = (float) (1.0 - std::exp (-1.0 / (kGlideSeconds * sampleRate / (double) kControlInterval)));
    reset();
}

void SelmoFilter::reset() noexcept
{
    cutoff = maxCutoff;
    lowPass.setCutoffFrequency (cutoff);
    lowPass.reset();
}

void SelmoFilter::filterTick (float y, float level, float shapedDepth) noexcept
{
    const float e = (1.0f - std::clamp (y, 0.0f, 1.0f)) * std::clamp (level * shapedDepth, 0.0f, 1.0f);
    // The target is exponential between the cutoffs: e 0 is fully open, e 1 is 150 Hz, e 0.5 at 20
    // kHz is about 1732 Hz.
    const float target = maxCutoff * std::pow (kMinCutoff / maxCutoff, e);
    cutoff = std::clamp (cutoff + cutoffCoef * (target - cutoff), kMinCutoff, maxCutoff);
    lowPass.setCutoffFrequency (cutoff);
}
} // namespace selmo
