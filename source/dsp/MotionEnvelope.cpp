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
    constexpr float kDipLevel = 0.15f; // bottom of the retrigger dip
    constexpr float kLoopDipLevel = 0.06f; // bottom of the loop-point dip
    constexpr float kArrivalDistance = 0.0001f; // closer than this snaps to the target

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

float MotionEnvelope::targetOf (State s) const noexcept
{
    switch (s)
    {
        case Idle:
        case Release:
            return 0.0f;
        case RetriggerDip:
            return kDipLevel;
        case LoopDip:
        case LoopHold:
            return kLoopDipLevel;
        case Attack:
        case Sustain:
        case Hold:
        case LoopRecover:
            break;
    }
    return 1.0f;
}

float MotionEnvelope::coefficientOf (State s) const noexcept
{
    switch (s)
    {
        case Attack:
        case Sustain:
            return attackCoef;
        case Release:
            return releaseCoef;
        case RetriggerDip:
            return dipCoef;
        case LoopDip:
        case LoopHold:
        case LoopRecover:
            return loopCoef;
        case Idle:
        case Hold:
            break;
    }
    return holdCoef;
}

MotionEnvelope::State MotionEnvelope::arrivalOf (State s) noexcept
{
    switch (s)
    {
        case Attack:
            return Sustain;
        case Release:
            return Idle;
        case RetriggerDip:
            return Attack;
        case LoopDip:
            return LoopHold;
        case LoopRecover:
            return Hold;
        case Idle:
        case Sustain:
        case Hold:
        case LoopHold:
            break;
    }
    return s;
}

float MotionEnvelope::step() noexcept
{
    if (state == LoopHold && loopHoldCounter++ >= loopHoldSamples)
        state = LoopRecover;

    const float target = targetOf (state);
    level += coefficientOf (state) * (target - level);
    if (std::abs (level - target) < kArrivalDistance)
    {
        level = target;
        state = arrivalOf (state);
    }
    return level;
}
} // namespace selmo
