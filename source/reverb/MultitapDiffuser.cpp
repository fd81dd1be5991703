#include "MultitapDiffuser.h"
#include "WideVectorClones.h"

#include <algorithm>
#include <cmath>

namespace Verb
{
MultitapDiffuser::MultitapDiffuser (SampleArena& arena, int historySize, int outSize, DspLib::SeedCache* seeds) noexcept
    : buffer (arena.Take (static_cast<size_t> (historySize)))
    , output (arena.Take (static_cast<size_t> (outSize)))
    , bufferSize (historySize)
    , outputSize (outSize)
    , seedCache (seeds)
{
    Reseed();
    Update();
}

void MultitapDiffuser::Reseed() noexcept
{
    DspLib::SeedCache::Fill (seedCache, seed, kSeedCount, crossSeed, seedValues.data());
}

void MultitapDiffuser::Update() noexcept
{
    if (count < 1)
        count = 1;
    if (count > kMaxTaps) // the gains read seed values up to 2 x count - 1
        count = kMaxTaps;
    if (lengthSamples < count)
        lengthSamples = count;

    std::array<double, kMaxTaps> weights {};
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        weights[static_cast<size_t> (i)] =
            seedValues[static_cast<size_t> (i)] + 0.1; // no gap shrinks below 0.1 of a share
        sum += weights[static_cast<size_t> (i)];
    }

    // The first tap sits at 0; its weight widens the spacing of the others but places nothing.
    pendingPositions[0] = 0;
    for (int k = 1; k < count; ++k)
        pendingPositions[static_cast<size_t> (k)] =
            pendingPositions[static_cast<size_t> (k - 1)]
            + static_cast<int> (weights[static_cast<size_t> (k)] * (lengthSamples / sum));

    const int last = pendingPositions[static_cast<size_t> (count - 1)];
    const double scale = 1.0 / (std::sqrt (static_cast<double> (count / 50)) + 1.0); // halves 50 taps
    for (int l = 0; l < count; ++l)
    {
        const auto index = static_cast<size_t> (l);
        // Seeded sign and size (-1 .. 1), fading by up to 40 dB (decay 1) towards the last tap.
        pendingGains[index] = scale * (2.0 * seedValues[static_cast<size_t> (count + l)] - 1.0)
                              * std::pow (10.0, pendingPositions[index] * (-2.0 * decay) / (last + 1)) * gain;
    }
    pendingGains[0] = 1.0 - gain;
    pendingUpdate = true;

    requiredSize = std::max (requiredSize, last + 1);
}

void MultitapDiffuser::Process (const double* input, int n) noexcept
{
    if (pendingUpdate)
    {
        gains = pendingGains;
        positions = pendingPositions;
        activeCount = count;
        pendingUpdate = false;
        const auto active = positions.begin() + activeCount;
        nearestPosition = *std::min_element (positions.begin(), active);
        furthestPosition = *std::max_element (positions.begin(), active);
    }

    n = std::min (n, outputSize);
    if (n <= 0)
        return;
    // Writing the whole block first changes nothing a tap reads as long as no tap reaches a
    // slot that a later sample of the same block overwrites.
    if (nearestPosition >= 0 && furthestPosition <= bufferSize - n)
        ProcessByTap (input, n);
    else
        ProcessBySample (input, n);
}

void MultitapDiffuser::ProcessBySample (const double* input, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (writeIndex < 0)
            writeIndex += bufferSize;
        buffer[writeIndex] = input[i];
        double sum = 0.0;
        for (int d = 0; d < activeCount; ++d)
        {
            // Positions of a set planned for this history stay below its length; one longer
            // (never planned for) still reads inside the ring.
            int position = writeIndex + positions[static_cast<size_t> (d)];
            position = position < bufferSize ? position : position % bufferSize;
            sum += buffer[position] * gains[static_cast<size_t> (d)];
        }
        output[i] = sum;
        --writeIndex;
    }
}

void MultitapDiffuser::ProcessByTap (const double* input, int n) noexcept
{
    if (writeIndex < 0)
        writeIndex += bufferSize;
    const int first = writeIndex; // where sample 0 goes; sample i goes i slots lower, wrapped
    for (int i = 0; i < n; ++i)
    {
        if (writeIndex < 0)
            writeIndex += bufferSize;
        buffer[writeIndex] = input[i];
        --writeIndex;
    }

    // Each output sample still sums its taps from the first to the last, starting at 0.
    // Up to four neighbouring taps that do not pass slot 0 within the block go in one pass.
    std::fill (output, output + n, 0.0);
    const auto wholeRun = [&] (int d) { return TapStart (d, first) - buffer >= n - 1; };
    for (int d = 0; d < activeCount;)
    {
        if (! wholeRun (d))
        {
            AddWrappedTap (d, first, n);
            ++d;
            continue;
        }
        int together = 1;
        while (together < kTapsPerPass && d + together < activeCount && wholeRun (d + together))
            ++together;
        AddNeighbouringTaps (d, together, first, n);
        d += together;
    }
}

SELMO_WIDE_VECTOR_CLONES void MultitapDiffuser::AddNeighbouringTaps (int d, int together, int first, int n) noexcept
{
    const double* g = gains.data() + d;
    switch (together)
    {
        case 4:
            AddTaps<4> (
                { TapStart (d, first), TapStart (d + 1, first), TapStart (d + 2, first), TapStart (d + 3, first) }, g,
                output, n);
            break;
        case 3:
            AddTaps<3> ({ TapStart (d, first), TapStart (d + 1, first), TapStart (d + 2, first) }, g, output, n);
            break;
        case 2:
            AddTaps<2> ({ TapStart (d, first), TapStart (d + 1, first) }, g, output, n);
            break;
        default:
            AddTap (TapStart (d, first), g[0], output, n);
            break;
    }
}

const double* MultitapDiffuser::TapStart (int d, int first) const noexcept
{
    const int start = first + positions[static_cast<size_t> (d)];
    return buffer + (start < bufferSize ? start : start - bufferSize);
}

void MultitapDiffuser::AddWrappedTap (int d, int first, int n) noexcept
{
    const double tapGain = gains[static_cast<size_t> (d)];
    const double* start = TapStart (d, first);
    const int unwrapped = std::min (n, static_cast<int> (start - buffer) + 1); // samples before slot 0
    AddTap (start, tapGain, output, unwrapped);
    if (unwrapped < n)
        AddTap (start + bufferSize - unwrapped, tapGain, output + unwrapped, n - unwrapped);
}

void MultitapDiffuser::AddTap (const double* newestFirst, double tapGain, double* sums, int count) noexcept
{
    // The history runs backwards in memory: sample i of the run reads i slots lower.
    for (int i = 0; i < count; ++i)
        sums[i] += newestFirst[-i] * tapGain;
}

template <size_t K>
void MultitapDiffuser::AddTaps (const std::array<const double*, K>& newestFirst, const double* tapGains, double* sums,
                                int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        double sum = sums[i];
        for (size_t k = 0; k < K; ++k)
            sum = sum + newestFirst[k][-i] * tapGains[k];
        sums[i] = sum;
    }
}

void MultitapDiffuser::ClearBuffers() noexcept
{
    std::fill (buffer, buffer + bufferSize, 0.0);
    std::fill (output, output + outputSize, 0.0);
}

void MultitapDiffuser::ZeroBeforeReads (int n) noexcept
{
    if (! forgotten.Pending())
        return;
    // The taps the next Process() uses: a waiting set takes over at its start.
    const auto& taps = pendingUpdate ? pendingPositions : positions;
    const int used = std::clamp (pendingUpdate ? count : activeCount, 0, kMaxTaps);
    int nearest = 0, furthest = 0;
    if (used > 0)
    {
        nearest = *std::min_element (taps.begin(), taps.begin() + used);
        furthest = *std::max_element (taps.begin(), taps.begin() + used);
    }
    if (nearest < 0 || furthest >= bufferSize)
    {
        // A tap beyond the history wraps around it: anything may be read.
        nearest = 0;
        furthest = bufferSize;
    }
    // The history is written downwards; a tap at position p reads the input of p samples ago.
    forgotten.ZeroReachable (buffer, bufferSize, writeIndex, -1, nearest, furthest, std::min (n, outputSize));
}
} // namespace Verb
