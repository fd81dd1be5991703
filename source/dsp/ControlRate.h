#pragma once

namespace selmo
{
/** Samples between control-rate updates: the trajectory and everything derived
    from it are recomputed on one sample in this many of the continuous stream. */
inline constexpr int kControlInterval = 16;
} // namespace selmo
