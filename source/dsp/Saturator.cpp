#include "Saturator.h"
#include "WideRegisterClones.h"

#include <algorithm>
#include <cmath>

namespace Delka::Saturation
{
namespace
{
    constexpr float kMaxColourDb = 6.0f; // drive added at colour 100 %
    constexpr float kPoleThreshold = 0.000001f; // below this the pre-filter is off
    constexpr float kClipInput = 2.7f; // the clipper is flat beyond ±2.7
    constexpr float kClipCeiling = 0.9f; // and reaches ±0.9 there
    constexpr int kRecordSlots = Fits::kFirstCoefficient + Fits::kNumCoefficients;

    float decibelsToGain (float db) noexcept { return std::pow (10.0f, 0.05f * db); }
} // namespace

void Saturator::prepare (double) noexcept
{
    voicingBrightness = 1;
    reset();
}

void Saturator::reset() noexcept { preFilterState[0] = preFilterState[1] = 0.0; }

void Saturator::setBlockSettings (float amountPercent, float colourPercent) noexcept
{
    inputGainDb = colourPercent * 0.01f * kMaxColourDb;
    outputGainDb = -inputGainDb;
    amount = std::clamp (amountPercent, 0.0f, 100.0f);
    inputGain = decibelsToGain (inputGainDb);
    outputGain = decibelsToGain (outputGainDb);
    interpolateRecord (voicingIndex, voicingBrightness, amount, record);
}

void Saturator::interpolateRecord (int voicing, int brightness, float amountPercent,
                                   float (&destination)[kRecordSlots]) noexcept
{
    using Fits::FITS;
    using Fits::PROCESS_BUCKETS;
    const auto& variants =
        FITS[std::clamp (voicing, 0, Fits::kNumVoicings - 1)][std::clamp (brightness, 0, Fits::kNumBrightness - 1)];

    // Below the first strength the first fit is used as it is, not faded towards a straight line.
    if (! (amountPercent > PROCESS_BUCKETS[0]) || amountPercent >= PROCESS_BUCKETS[Fits::kNumBuckets - 1])
    {
        const int bucket = amountPercent >= PROCESS_BUCKETS[Fits::kNumBuckets - 1] ? Fits::kNumBuckets - 1 : 0;
        std::copy (variants[bucket], variants[bucket] + kRecordSlots, destination);
        return;
    }

    const int lower = amountPercent <= PROCESS_BUCKETS[1] ? 0 : (amountPercent <= PROCESS_BUCKETS[2] ? 1 : 2);
    const float f = (amountPercent - PROCESS_BUCKETS[lower]) / (PROCESS_BUCKETS[lower + 1] - PROCESS_BUCKETS[lower]);
    for (int slot = 0; slot < kRecordSlots; ++slot)
        destination[slot] = (1.0f - f) * variants[lower][slot] + f * variants[lower + 1][slot];
}

float Saturator::clip (float x) noexcept
{
    // The clamp as a max and a min: the same result for every input, and a form that
    // the compiler can run on several samples at once.
    const float u = std::min (std::max (x, -kClipInput), kClipInput) / kClipCeiling;
    const float u2 = u * u;
    return kClipCeiling * u * (27.0f + u2) / (27.0f + 9.0f * u2);
}

float Saturator::polynomial (const float* a, float y) noexcept
{
    static_assert (Fits::kNumCoefficients == 12, "Horner's rule below is written out for a0..a11");
    // Written out rather than looped, so that a block of samples can be evaluated together.
    float out = a[11];
    out = out * y + a[10];
    out = out * y + a[9];
    out = out * y + a[8];
    out = out * y + a[7];
    out = out * y + a[6];
    out = out * y + a[5];
    out = out * y + a[4];
    out = out * y + a[3];
    out = out * y + a[2];
    out = out * y + a[1];
    return out * y + a[0];
}

void Saturator::process (float* left, float* right, int numSamples) noexcept
{
    processChannel (left, numSamples, preFilterState[0]);
    processChannel (right, numSamples, preFilterState[1]);
}

void Saturator::processChannel (float* samples, int numSamples, double& state) const noexcept
{
    if (numSamples <= 0)
        return;

    const float pole = record[Fits::kPoleSlot];
    if (pole > kPoleThreshold)
    {
        // The pre-filter is a recursion and the shaper is not: the block is filtered first
        // and then shaped in one pass that has no sample depending on another.
        const double p = pole;
        for (int i = 0; i < numSamples; ++i)
        {
            state = p * state + (1.0 - p) * ((double) inputGain * (double) samples[i]);
            // Limited in double first: the clipper is flat beyond ±2.7 anyway.
            samples[i] = (float) std::clamp (state, (double) -kClipInput, (double) kClipInput);
        }
        shape (samples, numSamples, 1.0f);
        return;
    }

    const float lastInput = samples[numSamples - 1];
    shape (samples, numSamples, inputGain);

    // With the pre-filter off, its state follows the driven input, so a later block
    // whose record turns it on continues from the signal instead of jumping from 0.
    state = (double) inputGain * (double) lastInput;
}

SELMO_WIDE_REGISTER_AND_VECTOR_CLONES void Saturator::shape (float* samples, int numSamples, float drive) const noexcept
{
    // A local copy: the samples written here could otherwise alias the record.
    float coefficients[Fits::kNumCoefficients];
    std::copy_n (record + Fits::kFirstCoefficient, Fits::kNumCoefficients, coefficients);
    const float gain = outputGain;
    for (int i = 0; i < numSamples; ++i)
        samples[i] = gain * polynomial (coefficients, clip (drive * samples[i]));
}
} // namespace Delka::Saturation
