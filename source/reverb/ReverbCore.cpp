/*
 * Hands engine-wide calls to both channels: each parameter is stored normalised, scaled once, then
 * given to left and right alike.
 */
#include "ReverbCore.h"

namespace vrb
{
ReverbCore::ReverbCore (int sampleRate, const Verb::ChannelCapacity& leftCapacity,
                        const Verb::ChannelCapacity& rightCapacity, DspLib::SeedCache* seeds)
    : left (sampleRate, Verb::Left, leftCapacity, seeds), right (sampleRate, Verb::Right, rightCapacity, seeds)
{
}

void ReverbCore::SetNormalisedParameter (Parameter p, double v) noexcept
{
    if (p < 0 || p >= Verb::kParameterCount)
        return;
    params[static_cast<size_t> (p)] = v;
    const double scaled = Verb::ScaleParameter (p, v);
    left.SetParameter (p, scaled);
    right.SetParameter (p, scaled);
}

void ReverbCore::ClearBuffers() noexcept
{
    left.ClearBuffers();
    right.ClearBuffers();
}

size_t ReverbCore::Bytes() const noexcept
{
    // Each channel's Bytes() counts its own object, which sits inside this one, so both are
    // subtracted to count them once.
    return left.Bytes() + right.Bytes() + sizeof (*this) - 2 * sizeof (Verb::ReverbChannel);
}
} // namespace vrb
