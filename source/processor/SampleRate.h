#pragma once

#include <algorithm>
#include <cmath>

namespace selmo
{
/** Rate used when a host hands over one that is not finite or not positive. */
inline constexpr double kFallbackSampleRate = 48000.0; // Hz
/** Highest rate the buffers are sized for. */
inline constexpr double kMaxSampleRate = 768000.0; // Hz
/** Lowest rate the stages are sized for; below it rings would be too short to mean anything. */
inline constexpr double kMinSampleRate = 1000.0; // Hz

/** The rate every stage is prepared with: hosts never send a broken one,
    but a bad value must not divide by zero or leave a ring of length 0. */
inline double usableSampleRate (double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return kFallbackSampleRate;
    return std::clamp (sampleRate, kMinSampleRate, kMaxSampleRate);
}
} // namespace selmo
