#include "KeeperProfile.h"

namespace selmo
{
namespace
{
    // Classic, Wall, Turbo, Bounce, Phantom. Wall is one short slap with no
    // feedback, Bounce ping-pongs, Phantom's repeats are pitch-shifted.
    constexpr KeeperProfile kProfiles[] {
        // timeFactor, minMs, maxMs, feedbackMax, toneHz, highPassHz, crossFeed, shimmer
        { 1.0f, 30.0f, 1000.0f, 0.85f, 7400.0f, 150.0f, 0.0f, 0.0f },
        { 0.05f, 8.0f, 22.0f, 0.0f, 1800.0f, 0.0f, 0.0f, 0.0f },
        { 0.35f, 40.0f, 140.0f, 0.6f, 12000.0f, 180.0f, 0.0f, 0.0f },
        { 1.0f, 120.0f, 420.0f, 0.8f, 7000.0f, 160.0f, 1.0f, 0.0f },
        { 1.7f, 300.0f, 900.0f, 0.67f, 9000.0f, 300.0f, 0.6f, 12.0f },
    };
} // namespace

const KeeperProfile& keeperProfileFor (int keeperIndex) noexcept
{
    if (keeperIndex < (int) Keeper::wall || keeperIndex > (int) Keeper::phantom)
        return kProfiles[(int) Keeper::classic];
    return kProfiles[keeperIndex];
}
} // namespace selmo
