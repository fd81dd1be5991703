#include "KeeperTouch.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace selmo
{
namespace
{
    constexpr double kGainGlideSeconds = 0.0015; // smoothing of the applied gain
    constexpr double kDecaySeconds = 0.045; // the touch dies away with this time constant
    constexpr double kDipHz = 46.0; // rattle rate
    constexpr float kDipDepth = 0.75f; // deepest dip at full touch level
    constexpr float kMinLevel = 0.001f; // below this touch level nothing fires
    constexpr float kFadedAmount = 0.0005f; // below this a touch has died away
    constexpr float kSaveLow = 0.12f; // Save at or below this: no touch
    constexpr float kSaveHigh = 0.5f; // Save from here up opens the echo instead
    constexpr float kTwoPi = 6.28318530718f;
} // namespace

void KeeperTouch::prepare (double sampleRate) noexcept
{
    const double rate = std::max (sampleRate, 1.0);
    touchGainSmoothing = (float) (1.0 - std::exp (-1.0 / (kGainGlideSeconds * rate)));
    decay = (float) (1.0 - std::exp (-1.0 / (kDecaySeconds * rate)));
    phaseStep = (float) (kDipHz / rate);
    reset();
}

void KeeperTouch::reset() noexcept
{
    touchAmount = 0.0f;
    touchPhase = 0.0f;
    previousPosition = -1.0f;
    touchGain = 1.0f;
}

float KeeperTouch::levelFor (float save, float mix) noexcept
{
    if (! (save < kSaveHigh))
        return 0.0f;
    return mix * std::clamp ((save - kSaveLow) / (kSaveHigh - kSaveLow), 0.0f, 1.0f);
}

float KeeperTouch::process (float t, float level, float keeperPosition) noexcept
{
    float target = 1.0f;
    if (t >= 0.0f)
    {
        // Only an upward pass fires: the wrap from the end of a flight back to 0 does not.
        const bool passed =
            level > kMinLevel && previousPosition >= 0.0f && previousPosition < keeperPosition && t >= keeperPosition;
        if (passed)
        {
            touchAmount = 1.0f;
            touchPhase = 0.0f;
        }
        if (passed || touchAmount > kFadedAmount)
        {
            touchPhase += phaseStep;
            if (touchPhase >= 1.0f)
                touchPhase -= 1.0f;
            target = 1.0f - kDipDepth * level * touchAmount * (0.5f - 0.5f * std::cos (kTwoPi * touchPhase));
            touchAmount -= touchAmount * decay;
        }
        previousPosition = t;
    }

    touchGain += touchGainSmoothing * (target - touchGain);
    return touchGain;
}

bool KeeperTouch::canStayAtRest (float level) const noexcept
{
    // Nothing can fire (the level is too low), nothing is dying away and the gain is at
    // exactly 1: every sample's target is 1, the gain stays 1 and the frames pass as they are.
    return ! (level > kMinLevel) && ! (touchAmount > kFadedAmount) && std::equal_to<float>() (touchGain, 1.0f);
}

void KeeperTouch::processBlock (float* left, float* right, const float* positions, int numSamples, float level,
                                float keeperPosition) noexcept
{
    if (canStayAtRest (level))
    {
        for (int i = numSamples - 1; i >= 0; --i)
            if (positions[i] >= 0.0f)
            {
                previousPosition = positions[i];
                break;
            }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = process (positions[i], level, keeperPosition);
        left[i] *= gain;
        right[i] *= gain;
    }
}
} // namespace selmo
