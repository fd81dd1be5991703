#include "ShimmerGrains.h"
#include "CubicReads.h"
#include "WideRegisterClones.h"

#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kTwoPi = 6.28318530718f;
    constexpr float kMinWindowSum = 1.0e-6f; // below this the grains are all faded out
} // namespace

ShimmerGrains::Tap ShimmerGrains::tapAt (float delay, int writeIndex, int size) noexcept
{
    // Any delay lands inside the ring: it is limited to the ring's length before it is wrapped once.
    double d = delay;
    if (! (d >= 0.0))
        d = 0.0; // also a not-a-number delay
    else if (d > (double) size - 1.0)
        d = (double) size - 1.0;
    double r = (double) writeIndex - d;
    if (r < 0.0)
        r += (double) size;
    int n = (int) r;
    const auto f = (float) (r - (double) n);
    if (n >= size)
        n -= size;
    return { n, f };
}

float ShimmerGrains::read (const float* ring, int size, const Tap& tap) noexcept
{
    return catmull_rom::read (ring, size, tap.index, tap.fraction);
}

float ShimmerGrains::advancePhase (float phase, float ratio, float grainLength) noexcept
{
    // The same result as fmod() into 0..grainLength, which a step of a few samples at most
    // only ever needs once: above the grain that is one exact subtraction, below zero one addition.
    float next = phase + (1.0f - ratio);
    if (next >= 0.0f && next < grainLength)
        return next;
    if (next >= grainLength && next < 2.0f * grainLength)
        next -= grainLength;
    else if (next < 0.0f && next > -grainLength)
        next += grainLength;
    else
    {
        next = std::fmod (next, grainLength);
        if (next < 0.0f)
            next += grainLength;
    }
    return next < grainLength ? next : 0.0f;
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void ShimmerGrains::placeGrains (const float* phases, int count,
                                                                       float grainLength, float headDelay,
                                                                       int writeIndex, int size) noexcept
{
    int writes[kMaxRun];
    for (int j = 0, write = writeIndex; j < count; ++j)
    {
        writes[j] = write;
        if (++write >= size)
            write = 0;
    }

    const float third = grainLength / (float) kNumGrains;
    float arguments[kNumGrains][kMaxRun];
    for (int k = 0; k < kNumGrains; ++k)
    {
        const float offset = (float) k * third;
        float delays[kMaxRun];
        for (int j = 0; j < count; ++j)
        {
            float p = phases[j] + offset;
            if (p >= grainLength)
                p -= grainLength;
            arguments[k][j] = kTwoPi * p / grainLength;
            delays[j] = headDelay + p;
        }
        placeTaps (k, delays, writes, count, size);
    }

    // The cosines on their own, one after another: nothing else holds registers across the calls.
    for (int k = 0; k < kNumGrains; ++k)
        for (int j = 0; j < count; ++j)
            window[k][j] = 0.5f - 0.5f * std::cos (arguments[k][j]);
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void ShimmerGrains::placeTaps (int k, const float* delays, const int* writes,
                                                                     int count, int size) noexcept
{
    int outside = 0;
    const auto longest = (float) (size - 1);
    for (int j = 0; j < count; ++j)
        outside += delays[j] >= 1.0f && delays[j] <= longest ? 0 : 1; // also a not-a-number delay
    if (outside > 0)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto tap = tapAt (delays[j], writes[j], size);
            index[k][j] = tap.index;
            fraction[k][j] = tap.fraction;
        }
        return;
    }

    // tapAt() for delays inside the ring, in single precision and over many samples at once.
    // It gives the same taps: the fraction of a delay of at least one sample, and one minus
    // it, are both exact in a float.
    for (int j = 0; j < count; ++j)
    {
        const int whole = (int) delays[j];
        const float part = delays[j] - (float) whole;
        const bool between = part > 0.0f;
        int n = writes[j] - whole - (between ? 1 : 0);
        n += n < 0 ? size : 0;
        index[k][j] = n;
        fraction[k][j] = between ? 1.0f - part : 0.0f;
    }
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void ShimmerGrains::readGrain (int k, int count, const float* ringL,
                                                                     const float* ringR, int size) noexcept
{
    // Both channels read the same ring positions; away from the ring's ends, four in a row.
    if (catmull_rom::readsStayInside (index[k], count, size))
    {
        catmull_rom::cubicsInside (ringL, ringR, index[k], fraction[k], count, grainLeft[k], grainRight[k]);
        return;
    }
    catmull_rom::gatherAround (ringL, size, index[k], count, quadsL);
    catmull_rom::gatherAround (ringR, size, index[k], count, quadsR);
    catmull_rom::cubicRun (quadsL, fraction[k], count, grainLeft[k]);
    catmull_rom::cubicRun (quadsR, fraction[k], count, grainRight[k]);
}

void ShimmerGrains::mix (const float* phases, int count, float grainLength, float headDelay, int writeIndex,
                         const float* ringL, const float* ringR, int size) noexcept
{
    placeGrains (phases, count, grainLength, headDelay, writeIndex, size);
    for (int k = 0; k < kNumGrains; ++k)
        readGrain (k, count, ringL, ringR, size);

    mixChannel (grainLeft, count, mixedLeft);
    mixChannel (grainRight, count, mixedRight);
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void ShimmerGrains::mixChannel (const float (&grains)[kNumGrains][kMaxRun],
                                                                      int count, float* out) const noexcept
{
    // Summed in grain order, from zero, as one sample on its own would be. One channel at a
    // time, and the quotient taken whether it is kept or not, so the run goes side by side.
    for (int j = 0; j < count; ++j)
    {
        float sum = 0.0f, weights = 0.0f;
        for (int k = 0; k < kNumGrains; ++k)
        {
            sum += window[k][j] * grains[k][j];
            weights += window[k][j];
        }
        const float mixed = sum / weights;
        out[j] = weights > kMinWindowSum ? mixed : 0.0f;
    }
}
} // namespace selmo
