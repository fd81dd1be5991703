#include "SaveEchoTime.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kSlowestSpeed = 0.01f; // Hz; below it the flight counts as 1 s long
    constexpr float kMinFlightSeconds = 0.05f; // the flight period is limited to 50 ms..
    constexpr float kMaxFlightSeconds = 1.2f; // ..1.2 s before the keeper scales it
    constexpr float kMinSeconds = 0.001f; // free and synced times
    constexpr float kMaxSeconds = 1.5f; // the echo ring's length

    float flightSeconds (const KeeperProfile& profile, const SaveEchoTimeInputs& in) noexcept
    {
        const float period = in.speedHz > kSlowestSpeed ? 1.0f / in.speedHz : 1.0f;
        const float time =
            profile.timeFactor * in.keeperPosition * std::clamp (period, kMinFlightSeconds, kMaxFlightSeconds);
        return std::clamp (time, profile.minMs / 1000.0f, profile.maxMs / 1000.0f);
    }

    float syncedSeconds (const SaveEchoTimeInputs& in) noexcept
    {
        const double ms = 60000.0 / in.tempoBpm * in.beatsPerCycle;
        const auto seconds = (float) (ms / 1000.0);
        // A broken tempo must not hand a NaN to the head switch.
        return std::isfinite (seconds) ? std::clamp (seconds, kMinSeconds, kMaxSeconds) : kMaxSeconds;
    }
} // namespace

float saveEchoTimeSeconds (const KeeperProfile& profile, const SaveEchoTimeInputs& in) noexcept
{
    switch (in.mode)
    {
        case (int) SaveTimeMode::flight:
            return flightSeconds (profile, in);
        case (int) SaveTimeMode::sync:
            return syncedSeconds (in);
        default:
            return std::clamp (in.freeMs / 1000.0f, kMinSeconds, kMaxSeconds);
    }
}
} // namespace selmo
