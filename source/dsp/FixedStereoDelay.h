#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace selmo
{
/** Dry-signal delay line that lines the bypassed output up with the
    processed output. The processor sizes, fills and reads it; a delay of 0
    means empty rings and no delay. */
struct FixedStereoDelay
{
    std::vector<float> left;
    std::vector<float> right;
    std::uint64_t writePosition = 0;
    int delay = 0;

    /** Replaces the rings with zeros for a delay of `samples` (empty when not positive). */
    void rebuild (int samples);

    bool isEmpty() const noexcept { return delay <= 0 || left.empty(); }

    /** Stores a block of frames, each non-finite sample as silence. */
    void pushFinite (const float* l, const float* r, int numSamples) noexcept;

    /** Swaps one frame in for the one stored `delay` samples ago. */
    void exchange (float& l, float& r) noexcept
    {
        std::swap (l, left[writePosition]);
        std::swap (r, right[writePosition]);
        advance();
    }

private:
    void advance() noexcept
    {
        if (++writePosition >= left.size())
            writePosition = 0;
    }
};
} // namespace selmo
