#include "StereoLookaheadLimiter.h"
#include "FiniteSample.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace selmo
{
namespace
{
    constexpr double kDefaultRate = 48000.0; // Hz, used when the host rate is not finite
    constexpr double kMinRate = 8000.0; // Hz
    constexpr double kMaxRate = 192000.0; // Hz
    constexpr double kLookaheadSeconds = 0.002;
    constexpr double kReleaseSeconds = 0.08;
    constexpr float kReductionTarget = 0.984999f; // just under the ceiling so rounding never lands above it
    constexpr float kInputBound = 2.0f;

    double clampedRate (double sampleRate) noexcept
    {
        if (! std::isfinite (sampleRate))
            return kDefaultRate;
        return std::clamp (sampleRate, kMinRate, kMaxRate);
    }

    float sanitised (float x) noexcept { return finiteClamped (x, kInputBound); }
} // namespace

int StereoLookaheadLimiter::lookaheadForRate (double rate) noexcept
{
    const auto samples = (int) std::lround (kLookaheadSeconds * clampedRate (rate));
    return std::clamp (samples, 1, kMaxLookaheadSamples);
}

void StereoLookaheadLimiter::prepare (double rate) noexcept
{
    sampleRate = clampedRate (rate);
    lookahead = lookaheadForRate (rate);

    const double pi = std::acos (-1.0);
    for (int k = 0; k <= lookahead; ++k)
        window[k] = (float) (0.5 - 0.5 * std::cos (pi * k / lookahead));
    window[0] = 0.0f;
    window[lookahead] = 1.0f;

    releaseCoef = (float) (1.0 - std::exp (-1.0 / (kReleaseSeconds * sampleRate)));
    reset();
}

void StereoLookaheadLimiter::reset() noexcept
{
    std::fill (std::begin (delayL), std::end (delayL), 0.0f);
    std::fill (std::begin (delayR), std::end (delayR), 0.0f);
    std::fill (std::begin (limited), std::end (limited), false);
    std::fill (std::begin (gainRing), std::end (gainRing), 1.0f);
    writePos = 0;
    gainPos = 0;
    gain = 1.0f;
}

void StereoLookaheadLimiter::planReduction (float peak) noexcept
{
    // One float step below the exact ratio, so the limited sample lands under the ceiling.
    const float g = std::nextafter (kReductionTarget / peak, 0.0f);
    const float reduction = 1.0f - std::min (1.0f, g);
    const int slots = lookahead + 1;
    for (int k = 0; k <= lookahead; ++k)
    {
        const int j = gainPos + k < slots ? gainPos + k : gainPos + k - slots;
        gainRing[j] = std::min (gainRing[j], 1.0f - window[k] * reduction);
    }
}

void StereoLookaheadLimiter::process (float* left, float* right, int numSamples, bool limiting) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float yL = delayL[writePos];
        float yR = delayR[writePos];
        const bool wasLimited = limited[writePos];

        if (limiting)
        {
            const float xL = sanitised (left[i]);
            const float xR = sanitised (right[i]);
            delayL[writePos] = xL;
            delayR[writePos] = xR;
            limited[writePos] = true;

            const float peak = std::max (std::abs (xL), std::abs (xR));
            if (peak > kCeiling)
                planReduction (peak);
        }
        else
        {
            delayL[writePos] = left[i];
            delayR[writePos] = right[i];
            limited[writePos] = false;
        }

        const float target = gainRing[gainPos];
        gain = gain > target ? target : std::min (target, gain + (1.0f - gain) * releaseCoef);

        if (wasLimited)
        {
            yL *= gain;
            yR *= gain;
            if (std::isfinite (yL))
                yL = std::clamp (yL, -kCeiling, kCeiling);
            if (std::isfinite (yR))
                yR = std::clamp (yR, -kCeiling, kCeiling);
        }

        gainRing[gainPos] = 1.0f;
        // Both positions stay inside their rings, so a compare replaces a division per sample.
        if (++writePos >= lookahead)
            writePos = 0;
        if (++gainPos > lookahead)
            gainPos = 0;
        left[i] = yL;
        right[i] = yR;
    }
}
} // namespace selmo
