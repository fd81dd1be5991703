#pragma once

#include <cmath>

namespace selmo
{
/** A sample as it may travel on: itself when finite, otherwise silence. */
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace selmo

namespace selmo
{
/** A sample bounded to ±`bound`, with silence in place of a NaN or an infinity. */
inline float finiteClamped (float x, float bound) noexcept
{
    return std::isfinite (x) ? (x < -bound ? -bound : (x > bound ? bound : x)) : 0.0f;
}
} // namespace selmo
