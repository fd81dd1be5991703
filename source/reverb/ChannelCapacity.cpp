/*
 * Builds the per-part ring sizes of a reverb channel and totals what such a channel takes from its
 * arena. Smallest and Unplanned give starting layouts. Include merges two layouts by taking the
 * larger ring for each part, so the result fits every delay that either one fits.
 */
#include "ChannelCapacity.h"

#include <algorithm>

namespace Verb
{
ChannelCapacity ChannelCapacity::Smallest() noexcept
{
    ChannelCapacity capacity;
    capacity.earlyStages.fill (kSmallestRing);
    capacity.lineDelays.fill (kSmallestRing);
    for (auto& line : capacity.lineStages)
        line.fill (kSmallestRing);
    return capacity;
}

ChannelCapacity ChannelCapacity::Unplanned (int sampleRate) noexcept
{
    constexpr int kStageRing = 19200; // samples per allpass stage
    ChannelCapacity capacity;
    // One second of history at the rate, for example 48000 samples at 48000 Hz.
    capacity.preDelay = sampleRate;
    capacity.multitap = sampleRate;
    capacity.earlyStages.fill (kStageRing);
    // Two seconds per line, for example 96000 samples at 48000 Hz.
    capacity.lineDelays.fill (2 * sampleRate);
    for (auto& line : capacity.lineStages)
        line.fill (kStageRing);
    return capacity;
}

void ChannelCapacity::Include (const ChannelCapacity& other) noexcept
{
    preDelay = std::max (preDelay, other.preDelay);
    multitap = std::max (multitap, other.multitap);
    for (size_t i = 0; i < earlyStages.size(); ++i)
        earlyStages[i] = std::max (earlyStages[i], other.earlyStages[i]);
    for (size_t line = 0; line < lineDelays.size(); ++line)
    {
        lineDelays[line] = std::max (lineDelays[line], other.lineDelays[line]);
        for (size_t i = 0; i < lineStages[line].size(); ++i)
            lineStages[line][i] = std::max (lineStages[line][i], other.lineStages[line][i]);
    }
}

size_t ChannelCapacity::TotalSamples() const noexcept
{
    // Outputs: pre-delay, multitap, early stages and the channel's two working blocks take a
    // whole block each; a line's delay and diffuser stages run one sample at a time.
    size_t total = static_cast<size_t> (preDelay) + static_cast<size_t> (multitap) + 4 * kBlock;
    for (const int ring : earlyStages)
        total += static_cast<size_t> (ring) + kBlock;
    for (size_t line = 0; line < lineDelays.size(); ++line)
    {
        // The +1 is the delay's one-sample output and kBlock is the line's tap block; each
        // diffuser stage adds its ring plus a one-sample output, matching the sizes DelayLine
        // takes.
        total += static_cast<size_t> (lineDelays[line]) + 1 + kBlock;
        for (const int ring : lineStages[line])
            total += static_cast<size_t> (ring) + 1;
    }
    return total;
}
} // namespace Verb
