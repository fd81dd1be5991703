#pragma once

#include <array>
#include <cstddef>

namespace Verb
{
/** How many samples of history each part of a reverb channel holds. A channel built with a
    capacity never reads or writes outside it; its output equals that of any larger layout
    as long as every delay in use fits (the planning pass measures exactly that).
    Plain data; any thread. */
struct ChannelCapacity
{
    static constexpr int kLines = 12;
    static constexpr int kStages = 8;
    static constexpr int kBlock = 512; // samples per processing chunk
    static constexpr int kSmallestRing = 4; // samples; keeps every ring valid even when unused

    int preDelay = kSmallestRing;
    int multitap = kSmallestRing;
    std::array<int, kStages> earlyStages {};
    std::array<int, kLines> lineDelays {};
    std::array<std::array<int, kStages>, kLines> lineStages {};

    /** Every ring at its smallest: enough to run the parameter logic without audio, as the
        planning pass does. */
    static ChannelCapacity Smallest() noexcept;

    /** Fixed, configuration-independent sizes for sampleRate (Hz): two seconds per delay line,
        19200 samples per allpass stage, one second of pre-delay and taps. Far larger than any
        configuration needs; kept as the reference layout the planned one is checked against. */
    static ChannelCapacity Unplanned (int sampleRate) noexcept;

    /** Each ring at least as long as in other. */
    void Include (const ChannelCapacity& other) noexcept;

    /** Samples a channel with this capacity takes from its arena, outputs included. */
    size_t TotalSamples() const noexcept;
};
} // namespace Verb
