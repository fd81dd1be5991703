#include "FlightPan.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kQuarterPi = 0.785398163f;
    constexpr float kSqrt2 = 1.41421356f;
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

void FlightPan::process (float& left, float& right) noexcept
{
    panGainL += panCoef * (panTargetL - panGainL);
    panGainR += panCoef * (panTargetR - panGainR);
    // Halves first, so the sum of two enormous samples cannot overflow.
    const float mid = 0.5f * left + 0.5f * right;
    const float side = 0.5f * left - 0.5f * right;
    left = side + kSqrt2 * panGainL * mid;
    right = -side + kSqrt2 * panGainR * mid;
}
} // namespace selmo
