#include "MicroDoppler.h"
#include "ControlRate.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr double kRingSeconds = 0.04;
    constexpr float kCentreSeconds = 0.006f;
    constexpr double kHeadGlideSeconds = 0.002;
    constexpr double kDepthGlideSeconds = 0.02;
    constexpr float kSwing = 0.8f; // fraction of the centre delay that full depth adds or removes
    constexpr int kMinRing = 4; // samples
} // namespace

int MicroDoppler::centreDelayForRate (double rate) noexcept { return (int) std::round ((float) rate * kCentreSeconds); }

void MicroDoppler::prepare (double rate)
{
    sampleRate = rate;
    size = (int) (kRingSeconds * rate);
    if (size < kMinRing + 1)
        size = kMinRing;

    ringL.assign ((size_t) size + 1, 0.0f);
    ringR.assign ((size_t) size + 1, 0.0f);
    writeIndex = 0;

    centreDelay = (float) centreDelayForRate (rate);
    if (centreDelay > 0.5f * (float) size)
        centreDelay = std::floor (0.5f * (float) size);

    delaySmoothing = (float) (1.0 - std::exp (-1.0 / (kHeadGlideSeconds * rate)));
    depthSmoothing = (float) (1.0 - std::exp (-(double) kControlInterval / (kDepthGlideSeconds * rate)));
    reset();
}

void MicroDoppler::reset() noexcept
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    writeIndex = 0;
    currentDelay = targetDelay = centreDelay;
    smoothedDepth = 0.0f;
}

void MicroDoppler::updateTarget (float velocity, float depth) noexcept
{
    if (depth > 0.0f)
        smoothedDepth += depthSmoothing * (depth - smoothedDepth);
    else
        smoothedDepth = 0.0f;

    // A NaN that reached the head would stay in its smoother for good.
    if (! std::isfinite (smoothedDepth))
        smoothedDepth = 0.0f;
    const float target = centreDelay + centreDelay * kSwing * smoothedDepth * velocity;
    targetDelay = std::isfinite (target) ? target : centreDelay;
}

void MicroDoppler::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int numSamples) noexcept
{
    // Locals rather than members: the ring writes could otherwise alias any of them.
    float* const left = ringL.data();
    float* const right = ringR.data();
    const int length = size;
    const float ringEnd = (float) length;
    const float maxDelay = (float) (length - 1);
    const float target = targetDelay, smoothing = delaySmoothing;
    float delay = currentDelay;
    int write = writeIndex;

    for (int i = 0; i < numSamples; ++i)
    {
        left[write] = inLeft[i];
        right[write] = inRight[i];

        // Both channels glide on the same head, so one delay and one read position serve both.
        delay += smoothing * (target - delay);
        // Written so that a NaN lands on the shortest delay instead of passing the clamp.
        delay = delay >= 1.0f ? std::min (delay, maxDelay) : 1.0f;

        float readPos = (float) write - delay;
        if (readPos < 0.0f)
            readPos += ringEnd;
        // A position outside the ring, a NaN among them, reads at its start rather than outside it.
        if (! (readPos >= 0.0f && readPos < ringEnd))
            readPos = 0.0f;
        const int n = (int) readPos; // inside the ring, so no wrap is needed
        const float f = readPos - (float) n;
        outLeft[i] = catmullRom (left, length, n, f);
        outRight[i] = catmullRom (right, length, n, f);

        if (++write >= length)
            write = 0;
    }
    currentDelay = delay;
    writeIndex = write;
}
} // namespace selmo
