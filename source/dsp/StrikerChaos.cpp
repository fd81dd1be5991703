/*
 * Supplies the random, per-cycle changes to a flight from one xorshift generator, whose state
 * every draw steps. isNewCycle() is the block-start test; when it returns true, startCycle() draws
 * new spin and loft offsets and the keeper's save decision and walk step. update() then glides the
 * effective spin and loft towards the offset targets over each block. Because reset() sets
 * cyclePending and only startCycle() clears it, the first block after a reset always starts a
 * cycle, and the draws then repeat from the seed.
 */
#include "StrikerChaos.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    // A drop in phase larger than this counts as a wrap, so tiny backward jitter does not start a
    // cycle.
    constexpr float kWrapMargin = 0.0001f; // phase drop that counts as a wrap
    constexpr float kPercent = 100.0f;
    constexpr float kUnitScale = 1.0f / 16777216.0f; // 2^−24: 24 random bits to [0, 1)
    constexpr std::uint32_t kLow24Bits = 0xFFFFFFu;
    constexpr float kWalkStride = 18.0f; // percent, largest keeper step per cycle
    constexpr float kKeeperLow = 20.0f; // percent
    constexpr float kKeeperHigh = 85.0f; // percent
    constexpr double kGlideSeconds = 0.04; // effective spin and loft glide

    float bipolar (float u) noexcept { return 2.0f * u - 1.0f; }
} // namespace

void StrikerChaos::reset() noexcept
{
    rngState = kSeed;
    prevCyclePhase = 0.0f;
    cyclePending = true;
    effSpin = effLoft = 0.0f;
    chaosSpinOffset = chaosLoftOffset = 0.0f;
    keeperSaveDecision = true;
    keeperWalkPos = kStartKeeperPos;
}

float StrikerChaos::nextUniform() noexcept
{
    std::uint32_t x = rngState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rngState = x;
    // The low 24 bits fit a float's significand exactly, so the largest result is (2^24 − 1)/2^24,
    // which is still below 1.
    return (float) (x & kLow24Bits) * kUnitScale;
}

bool StrikerChaos::isNewCycle (bool kickMode, float phase, bool launched) noexcept
{
    bool isNew = false;
    if (kickMode)
    {
        // Kick mode leaves prevCyclePhase untouched.
        isNew = launched;
    }
    else
    {
        // The previous phase is stored on every call, including calls where a pending start
        // already forces true.
        isNew = prevCyclePhase > phase + kWrapMargin;
        prevCyclePhase = phase;
    }
    return isNew || cyclePending;
}

float StrikerChaos::walkKeeper (float position, float step) noexcept
{
    // The step is reflected off each bound once, then clamped for steps too large for one
    // reflection; for example 80 + 10 = 90 reflects to 170 − 90 = 80, and 25 − 18 = 7 reflects to
    // 40 − 7 = 33.
    float k = position + step;
    if (k < kKeeperLow)
        k = 2.0f * kKeeperLow - k;
    if (k > kKeeperHigh)
        k = 2.0f * kKeeperHigh - k;
    return std::clamp (k, kKeeperLow, kKeeperHigh);
}

void StrikerChaos::startCycle (float chaos, float chance, int character) noexcept
{
    cyclePending = false;
    const int c = std::clamp (character, 0, kNumCharacters - 1);

    // The draws come in a fixed order so that the sequence repeats after every reset.
    if (chaos > 0.0f)
    {
        const float u1 = nextUniform();
        const float u2 = nextUniform();
        // For example, u1 = 0.75 gives bipolar 0.5; with chaos 0.5 and character 1 (spin weight
        // 1.0) the offset is 0.5 × 0.5 × 1.0 × 100 = 25 percent.
        chaosSpinOffset = bipolar (u1) * chaos * kWSpin[c] * kPercent;
        chaosLoftOffset = bipolar (u2) * chaos * kWLoft[c] * kPercent;
    }
    if (chance > 0.0f)
    {
        // The keeper saves with probability `chance`. With chance at 0 there are no draws, so the
        // earlier decision and walk position persist.
        keeperSaveDecision = chance > nextUniform();
        keeperWalkPos = walkKeeper (keeperWalkPos, bipolar (nextUniform()) * kWalkStride);
    }
}

FlightControls StrikerChaos::update (float spinPercent, float loftPercent, float keeperPosPercent, float save,
                                     float chaos, float chance, int numSamples, double sampleRate) noexcept
{
    if (chaos > 0.0f)
    {
        const float spinTarget = std::clamp (spinPercent + chaosSpinOffset, -kPercent, kPercent);
        const float loftTarget = std::clamp (loftPercent + chaosLoftOffset, -kPercent, kPercent);
        // The share is frame-size independent: at 48 kHz, 480 samples give 1 − e^−0.25 ≈ 0.221,
        // the same as two 240-sample blocks applied in turn.
        const float share = (float) (1.0 - std::exp (-(double) numSamples / (kGlideSeconds * sampleRate)));
        effSpin += share * (spinTarget - effSpin);
        effLoft += share * (loftTarget - effLoft);
    }
    else
    {
        effSpin = spinPercent;
        effLoft = loftPercent;
    }

    FlightControls controls;
    controls.spin = effSpin / kPercent;
    controls.loft = effLoft / kPercent;
    controls.keeperChanceOn = chance > 0.0f;
    controls.keeperPos = (controls.keeperChanceOn ? keeperWalkPos : keeperPosPercent) / kPercent;
    controls.keeperSaveDecision = keeperSaveDecision;
    // The keeper is engaged by the save switch at 0.5 or above, or by a positive chance decision.
    controls.keeperEngaged = save >= 0.5f || (controls.keeperChanceOn && keeperSaveDecision);
    return controls;
}
} // namespace selmo
