#include "MicroDoppler.h"
#include "ControlRate.h"
#include "WideRegisterClones.h"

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
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, kMaxRun);
        float delays[kMaxRun];
        auto glide = headGlide();
        for (int j = 0; j < count; ++j)
            delays[j] = glide.next();
        setHead (glide);
        processWithDelays (inLeft + done, inRight + done, outLeft + done, outRight + done, delays, count);
        done += count;
    }
}

void MicroDoppler::processWithDelays (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      const float* delays, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // A run ends where the write position wraps, so its writes lie in one stretch of the ring.
        const int count = std::min ({ numSamples - done, kMaxRun, size - writeIndex });
        if (! processRun (inLeft + done, inRight + done, outLeft + done, outRight + done, delays + done, count))
            processSamples (inLeft + done, inRight + done, outLeft + done, outRight + done, delays + done, count);
        done += count;
    }
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES bool MicroDoppler::processRun (const float* inLeft, const float* inRight,
                                                                     float* outLeft, float* outRight,
                                                                     const float* delays, int count) noexcept
{
    // The reads are worked out over the whole run at once.
    const int first = writeIndex;
    const auto ringEnd = (float) size;
    int indices[kMaxRun];
    float fractions[kMaxRun];
    for (int j = 0; j < count; ++j)
    {
        const float readPos = readPosition (first + j, delays[j], ringEnd);
        indices[j] = (int) readPos;
        fractions[j] = readPos - (float) indices[j];
    }

    // The reads are taken before the run is written, so none may reach what the run writes;
    // a head that close, or reads that wrap round the ring, go one sample at a time.
    if (! (catmull_rom::readsStayInside (indices, count, size) && readsMissStretch (indices, count, first, count)))
        return false;

    catmull_rom::Quad quadsL[kMaxRun], quadsR[kMaxRun];
    catmull_rom::gatherInside (ringL.data(), indices, count, quadsL);
    catmull_rom::gatherInside (ringR.data(), indices, count, quadsR);
    std::copy (inLeft, inLeft + count, ringL.data() + first);
    std::copy (inRight, inRight + count, ringR.data() + first);
    catmull_rom::cubicRun (quadsL, fractions, count, outLeft);
    catmull_rom::cubicRun (quadsR, fractions, count, outRight);

    writeIndex = first + count < size ? first + count : 0;
    return true;
}

bool MicroDoppler::readsMissStretch (const int* indices, int count, int start, int length) noexcept
{
    int reaching = 0;
    for (int j = 0; j < count; ++j)
        reaching += indices[j] + 2 < start || indices[j] - 1 >= start + length ? 0 : 1;
    return reaching == 0;
}

void MicroDoppler::processSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                   const float* delays, int numSamples) noexcept
{
    // Locals rather than members: the ring writes could otherwise alias any of them.
    float* const left = ringL.data();
    float* const right = ringR.data();
    const int length = size;
    const auto ringEnd = (float) size;
    int write = writeIndex;

    for (int i = 0; i < numSamples; ++i)
    {
        left[write] = inLeft[i];
        right[write] = inRight[i];

        const float readPos = readPosition (write, delays[i], ringEnd);
        const int n = (int) readPos; // inside the ring, so no wrap is needed
        const float f = readPos - (float) n;
        outLeft[i] = catmullRom (left, length, n, f);
        outRight[i] = catmullRom (right, length, n, f);

        if (++write >= length)
            write = 0;
    }
    writeIndex = write;
}
} // namespace selmo
