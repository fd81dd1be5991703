#include "SampleGuard.h"
#include "FiniteSample.h"
#include "WideRegisterClones.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kPanicSeconds = 0.15;
    constexpr float kBound = 2.0f; // every stored sample stays within this
    constexpr float kBadMagnitude = 8.0f; // beyond this a sample counts as broken

    float bounded (float x) noexcept { return finiteClamped (x, kBound); }

    bool isBroken (float x) noexcept { return ! std::isfinite (x) || std::abs (x) > kBadMagnitude; }

    // No sample depends on another: built for the widest registers the CPU has.
    SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void boundBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = bounded (left[i]);
            right[i] = bounded (right[i]);
        }
    }
} // namespace

void SampleGuard::prepare (double sampleRate) noexcept
{
    panicThreshold = std::max (1, (int) (kPanicSeconds * sampleRate));
    badSampleCount = 0;
}

void SampleGuard::guard (float& left, float& right, float mix) noexcept
{
    if (mix <= 0.0f)
    {
        badSampleCount = 0;
        return;
    }
    badSampleCount = isBroken (left) || isBroken (right) ? badSampleCount + 1 : 0;
    left = bounded (left);
    right = bounded (right);
}

void SampleGuard::guardBlock (float* left, float* right, int numSamples, float mix) noexcept
{
    if (mix <= 0.0f)
    {
        if (numSamples > 0)
            badSampleCount = 0;
        return;
    }

    // The count only depends on the run of broken frames at the block's end: found from the
    // back, it usually takes one look, and the bounding below has no sample depending on another.
    int lastGood = numSamples - 1;
    while (lastGood >= 0 && (isBroken (left[lastGood]) || isBroken (right[lastGood])))
        --lastGood;
    badSampleCount = lastGood < 0 ? badSampleCount + numSamples : numSamples - 1 - lastGood;

    boundBlock (left, right, numSamples);
}
} // namespace selmo
