#pragma once

#include "ReverbChannel.h"

#include <array>

namespace vrb
{
/** The stereo engine a SpaceReverb owns: a left and a right channel, the cross-mixed input
    of the current chunk and the normalised value of every parameter. Built on the
    preparation thread; used by the audio thread afterwards. */
struct ReverbCore
{
    /** Builds both channels for sampleRate (Hz) with the given history sizes; throws
        std::bad_alloc when memory is short. */
    ReverbCore (int sampleRate, const Verb::ChannelCapacity& leftCapacity, const Verb::ChannelCapacity& rightCapacity,
                DspLib::SeedCache* seeds = nullptr);

    /** Stores v as the normalised value of p and hands its scaled value to both channels. */
    void SetNormalisedParameter (Parameter p, double v) noexcept;

    /** Silences both channels. */
    void ClearBuffers() noexcept;

    /** Bytes held by the engine. */
    size_t Bytes() const noexcept;

    Verb::ReverbChannel left;
    Verb::ReverbChannel right;
    std::array<double, Verb::ChannelCapacity::kBlock> inputL {};
    std::array<double, Verb::ChannelCapacity::kBlock> inputR {};
    std::array<double, Verb::kParameterCount> params {}; /**< normalised values, 0..1 */
};
} // namespace vrb
