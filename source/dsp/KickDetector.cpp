/*
 * Detects sharp onsets by running a fast and a slow one-pole peak envelope over the louder
 * channel's magnitude in each frame. prepare() must run first: it turns the time constants into
 * per-sample coefficients and the hold-off into samples, then resets. An armed detector fires when
 * the fast envelope passes an absolute floor and a sensitivity-scaled multiple of the slow one,
 * after the hold-off has run out. Firing disarms it and restarts the hold-off.
 */
#include "KickDetector.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kFastAttackSeconds = 0.001;
    constexpr double kFastReleaseSeconds = 0.022;
    constexpr double kSlowAttackSeconds = 0.014;
    constexpr double kSlowReleaseSeconds = 0.160;
    constexpr double kHoldOffSeconds = 0.08;

    constexpr float kThresholdAtZero = 2.4f; // fast/slow ratio needed at sensitivity 0
    constexpr float kThresholdRange = 1.25f; // ratio taken off at full sensitivity
    constexpr float kAbsoluteFloor = 0.0018f; // fast envelope below this never fires (about −55 dBFS)
    constexpr float kRearmRatio = 1.05f; // fast within 5 % of slow re-arms

    float magnitude (float x) noexcept { return std::isfinite (x) ? std::abs (x) : 0.0f; }

    void follow (float& env, float peak, float attack, float release) noexcept
    {
        env += (peak > env ? attack : release) * (peak - env);
    }
} // namespace

float KickDetector::coefficientFor (double seconds, double rate) noexcept
{
    // At 44.1 kHz the 1 ms fast attack gives 1 − e^(−1/44.1), about 0.0224.
    return 1.0f - std::exp (-1.0f / (float) (seconds * rate));
}

void KickDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    fastAttackCoef = coefficientFor (kFastAttackSeconds, sampleRate);
    fastReleaseCoef = coefficientFor (kFastReleaseSeconds, sampleRate);
    slowAttackCoef = coefficientFor (kSlowAttackSeconds, sampleRate);
    slowReleaseCoef = coefficientFor (kSlowReleaseSeconds, sampleRate);
    // 0.08 × 44100 = 3528 samples, truncated toward zero.
    holdOffSamples = (int) (kHoldOffSeconds * sampleRate);
    reset();
}

void KickDetector::reset() noexcept
{
    fastEnv = slowEnv = 0.0f;
    holdCounter = 0;
    armed = true;
}

bool KickDetector::process (const float* left, const float* right, int n, float sensitivity) noexcept
{
    const float s = std::clamp (sensitivity, 0.0f, 1.0f);
    // Sensitivity 0 needs a ratio of 2.4, 0.5 needs 1.775 and 1 needs 1.15.
    const float threshold = kThresholdAtZero - kThresholdRange * s;
    bool fired = false;

    for (int i = 0; i < n; ++i)
    {
        const float peak = std::max (magnitude (left[i]), magnitude (right[i]));
        follow (fastEnv, peak, fastAttackCoef, fastReleaseCoef);
        follow (slowEnv, peak, slowAttackCoef, slowReleaseCoef);

        // The hold-off counts down on every sample, whether the detector is armed or not.
        if (holdCounter > 0)
            --holdCounter;

        if (armed)
        {
            if (holdCounter == 0 && fastEnv > kAbsoluteFloor && fastEnv > threshold * slowEnv)
            {
                holdCounter = holdOffSamples;
                armed = false;
                fired = true;
            }
        }
        else if (kRearmRatio * slowEnv > fastEnv)
        {
            // Re-arms only once the fast envelope has settled to within 5 % of the slow one, so a
            // sustained onset fires once.
            armed = true;
        }
    }
    return fired;
}
} // namespace selmo
