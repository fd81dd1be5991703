#include "MotionEnvelope.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace selmo
{
namespace
{
    constexpr float kMinTimeMs = 3.0f; // shortest attack or release; shorter would click
    constexpr float kSettleTimeConstants = 5.0f; // e^−5: within 0.7 % of the target in the given time
    constexpr float kDipSeconds = 0.004f; // retrigger dip
    constexpr float kLoopSeconds = 0.005f; // loop-point dip and its recovery
    constexpr float kHoldSeconds = 0.003f; // Idle and Move-mode hold
    constexpr float kLoopHoldSeconds = 0.06f; // time spent at the bottom of the loop dip
    constexpr float kRetriggerLevel = 0.02f; // above this a launch dips first

    float usableMs (float ms) noexcept { return std::isfinite (ms) ? std::max (kMinTimeMs, ms) : kMinTimeMs; }
} // namespace

int MotionEnvelope::samplesFor (float seconds, double rate) noexcept
{
    // The floor keeps every length at least one sample, so no coefficient divides by zero.
    return std::max (1, (int) (seconds * (float) rate));
}

float MotionEnvelope::coefficientFor (int samples) noexcept
{
    return 1.0f - std::exp (-kSettleTimeConstants / (float) samples);
}

void MotionEnvelope::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    level = 0.0f;
    state = Idle;
    loopHoldCounter = 0;
    updateCoefficients();
}

void MotionEnvelope::setAttackMs (float ms) noexcept
{
    // Called every block; the coefficients only change with the time.
    if (std::equal_to<float>() (ms, attackMs))
        return;
    attackMs = ms;
    updateCoefficients();
}

void MotionEnvelope::setReleaseMs (float ms) noexcept
{
    if (std::equal_to<float>() (ms, releaseMs))
        return;
    releaseMs = ms;
    updateCoefficients();
}

void MotionEnvelope::updateCoefficients() noexcept
{
    constexpr float kMsToSeconds = 0.001f;
    attackSamples = samplesFor (usableMs (attackMs) * kMsToSeconds, sampleRate);
    releaseSamples = samplesFor (usableMs (releaseMs) * kMsToSeconds, sampleRate);
    attackCoef = coefficientFor (attackSamples);
    releaseCoef = coefficientFor (releaseSamples);
    dipCoef = coefficientFor (samplesFor (kDipSeconds, sampleRate));
    loopCoef = coefficientFor (samplesFor (kLoopSeconds, sampleRate));
    holdCoef = coefficientFor (samplesFor (kHoldSeconds, sampleRate));
    loopHoldSamples = samplesFor (kLoopHoldSeconds, sampleRate);
}

void MotionEnvelope::launch() noexcept { state = level > kRetriggerLevel ? RetriggerDip : Attack; }

void MotionEnvelope::setState (State newState) noexcept
{
    if (newState == LoopDip)
        loopHoldCounter = 0;
    state = newState;
}

} // namespace selmo
