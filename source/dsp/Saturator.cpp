#include "Saturator.h"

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
    const float u = std::clamp (x, -kClipInput, kClipInput) / kClipCeiling;
    const float u2 = u * u;
    return kClipCeiling * u * (27.0f + u2) / (27.0f + 9.0f * u2);
}

float Saturator::polynomial (const float* coefficients, float y) noexcept
{
    float out = coefficients[Fits::kNumCoefficients - 1];
    for (int k = Fits::kNumCoefficients - 2; k >= 0; --k)
        out = out * y + coefficients[k];
    return out;
}

void Saturator::process (float* left, float* right, int numSamples) noexcept
{
    processChannel (left, numSamples, preFilterState[0]);
    processChannel (right, numSamples, preFilterState[1]);
}

void Saturator::processChannel (float* samples, int numSamples, double& state) const noexcept
{
    const float pole = record[Fits::kPoleSlot];
    const float* coefficients = record + Fits::kFirstCoefficient;

    if (pole > kPoleThreshold)
    {
        const double p = pole;
        for (int i = 0; i < numSamples; ++i)
        {
            state = p * state + (1.0 - p) * ((double) inputGain * (double) samples[i]);
            // Limited in double first: the clipper is flat beyond ±2.7 anyway.
            const auto driven = (float) std::clamp (state, (double) -kClipInput, (double) kClipInput);
            samples[i] = outputGain * polynomial (coefficients, clip (driven));
        }
        return;
    }

    if (numSamples <= 0)
        return;
    const float lastInput = samples[numSamples - 1];
    for (int i = 0; i < numSamples; ++i)
        samples[i] = outputGain * polynomial (coefficients, clip (inputGain * samples[i]));

    // With the pre-filter off, its state follows the driven input, so a later block
    // whose record turns it on continues from the signal instead of jumping from 0.
    state = (double) inputGain * (double) lastInput;
}
} // namespace Delka::Saturation
