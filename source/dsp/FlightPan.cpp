#include "FlightPan.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kQuarterPi = 0.785398163f;
    constexpr float kGlidePerSample = 0.005f; // about 200 samples to 63 % of a change
} // namespace

void FlightPan::reset() noexcept
{
    panGainL = panGainR = panTargetL = panTargetR = kCentreGain;
    panCoef = kGlidePerSample;
}

void FlightPan::setTarget (float x, float level, float depth) noexcept
{
    // Bounded inputs keep the angle within 0..π/2; the clamp also turns a stray NaN away.
    const float offset = std::clamp (depth * level * x, -1.0f, 1.0f);
    const float angle = (1.0f + (std::isfinite (offset) ? offset : 0.0f)) * kQuarterPi;
    panTargetL = std::cos (angle);
    panTargetR = std::sin (angle);
}
} // namespace selmo
