/*
 * Restores the dry input's bass under a processed stereo signal. prepare() sets a one-pole lowpass
 * coefficient and sizes the block and alignment buffers. Each block, capture() must run on the dry
 * input before apply() runs on the processed output with the same sample count, since apply()
 * reads the dry lows that capture() stored at the same indices. apply() removes the processed lows
 * and adds the stored dry lows, clamped to ±2. ensureBlockSize() must come before capture() for
 * any block longer than the prepared size.
 */
#include "LowAnchor.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kCrossoverHz = 120.0;
    constexpr float kBound = 2.0f;
} // namespace

void LowAnchor::prepare (double sampleRate, int maxBlockSize, int alignDelay)
{
    const double twoPi = 2.0 * std::acos (-1.0);
    // One-pole coefficient 1 − e^(−2π·120/fs); at 48 kHz this is about 0.0156.
    lowAnchorCoef = (float) (1.0 - std::exp (-twoPi * kCrossoverHz / sampleRate));
    dryLowBufferL.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    dryLowBufferR.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    // An alignDelay of zero or less leaves these empty, so capture() skips the delay entirely.
    alignL.assign ((size_t) std::max (0, alignDelay), 0.0f);
    alignR.assign ((size_t) std::max (0, alignDelay), 0.0f);
    reset();
}

void LowAnchor::reset() noexcept
{
    dryLowL = dryLowR = outputLowL = outputLowR = 0.0f;
    std::fill (alignL.begin(), alignL.end(), 0.0f);
    std::fill (alignR.begin(), alignR.end(), 0.0f);
    alignPos = 0;
}

void LowAnchor::ensureBlockSize (int numSamples)
{
    if ((size_t) numSamples > dryLowBufferL.size())
    {
        dryLowBufferL.assign ((size_t) numSamples, 0.0f);
        dryLowBufferR.assign ((size_t) numSamples, 0.0f);
    }
}

void LowAnchor::capture (const float* left, const float* right, int numSamples) noexcept
{
    const bool aligned = ! alignL.empty();
    for (int i = 0; i < numSamples; ++i)
    {
        dryLowL += lowAnchorCoef * (left[i] - dryLowL);
        dryLowR += lowAnchorCoef * (right[i] - dryLowR);

        float l = dryLowL, r = dryLowR;
        if (aligned)
        {
            // The swap stores the new low and takes out the one stored alignL.size() samples ago;
            // with a delay of 3, the low filtered at sample i comes out at i + 3.
            std::swap (l, alignL[(size_t) alignPos]);
            std::swap (r, alignR[(size_t) alignPos]);
            if (++alignPos >= (int) alignL.size())
                alignPos = 0;
        }
        dryLowBufferL[(size_t) i] = l;
        dryLowBufferR[(size_t) i] = r;
    }
}

void LowAnchor::apply (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        outputLowL += lowAnchorCoef * (left[i] - outputLowL);
        outputLowR += lowAnchorCoef * (right[i] - outputLowR);
        // Index i must have been filled by this block's capture().
        left[i] = std::clamp (left[i] - outputLowL + dryLowBufferL[(size_t) i], -kBound, kBound);
        right[i] = std::clamp (right[i] - outputLowR + dryLowBufferR[(size_t) i], -kBound, kBound);
    }
}
} // namespace selmo
