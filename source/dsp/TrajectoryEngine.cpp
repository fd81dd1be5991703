/*
 * Maps a flight position into pan, height and vertical velocity, either from the pencil arrays or
 * from closed-form spin and loft formulas. evaluate() sanitises t, picks neighbours 0.03 either
 * side, and both paths take velocity as a scaled central difference of height between them.
 */
#include "TrajectoryEngine.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    constexpr float kPi = 3.14159265358979f;

    float clampUnit (float x) noexcept { return std::clamp (x, -1.0f, 1.0f); }
} // namespace

float TrajectoryEngine::yOfT (float s, float loft) noexcept
{
    // At loft 0 this is a half sine peaking at s = 0.5; at loft 1 it is sin(πs/2), peaking at the
    // goal line.
    if (loft >= 0.0f)
        return std::sin (kPi * (1.0f - loft * 0.5f) * s);
    // At loft −1 the sine term vanishes and height is 0.5 throughout.
    return (1.0f + loft) * std::sin (kPi * s) - loft * 0.5f;
}

float TrajectoryEngine::curveAt (const float* curve, float s) noexcept
{
    constexpr int kLast = kCurvePoints - 1;
    // For example, s = 0.5 gives f = 127.5, so a = 127, b = 128 and a half-way blend; s = 1 gives
    // a = b = 255 and the last point exactly.
    const float f = (float) kLast * s;
    // Compared before the conversion: a NaN or an infinity has no integer.
    const int i = f > 0.0f ? (int) std::min (f, (float) kLast) : 0;
    const int a = std::min (i, kLast);
    const int b = std::min (i, kLast - 1) + 1;
    return curve[a] + (curve[b] - curve[a]) * (f - (float) a);
}

TrajectoryEngine::Point TrajectoryEngine::evaluate (float t, float spin, float loft) const noexcept
{
    // A NaN position would otherwise slip through the clamp and into the pan law.
    t = std::isfinite (t) ? std::clamp (t, 0.0f, 1.0f) : 0.0f;
    // Near either end the neighbours are clamped, so the difference spans less than 0.06 and
    // velocity is one-sided.
    const float tm = t - kSlopeStep > 0.0f ? t - kSlopeStep : 0.0f;
    const float tp = t + kSlopeStep < 1.0f ? t + kSlopeStep : 1.0f;
    return followsDrawnCurve() ? evaluateDrawn (t, tm, tp, spin) : evaluateAnalytic (t, tm, tp, spin, loft);
}

TrajectoryEngine::Point TrajectoryEngine::evaluateDrawn (float t, float tm, float tp, float spin) const noexcept
{
    const float xc = clampUnit (2.0f * curveAt (pencilX, t) - 1.0f);
    // Spin pulls the drawn path towards its own side, most strongly in mid-flight.
    const float k = 4.0f * t * (1.0f - t) * std::abs (spin);
    const float side = spin >= 0.0f ? 1.0f : -1.0f;

    Point p;
    p.x = clampUnit (xc * (1.0f - k) + k * side);
    p.y = clampUnit (curveAt (pencilY, t));
    p.v = clampUnit (kVelocityScale * (curveAt (pencilY, tp) - curveAt (pencilY, tm)));
    return p;
}

TrajectoryEngine::Point TrajectoryEngine::evaluateAnalytic (float t, float tm, float tp, float spin,
                                                            float loft) noexcept
{
    Point p;
    // The ends stay at −1 and 1 whatever the spin; with spin 1 at t = 0.5, x = 2(0.5 − 0.25) − 1 =
    // −0.5, so positive spin bows the path left.
    p.x = clampUnit (2.0f * (t - spin * t * (1.0f - t)) - 1.0f);
    p.y = clampUnit (yOfT (t, loft));
    p.v = clampUnit (kVelocityScale * (yOfT (tp, loft) - yOfT (tm, loft)));
    return p;
}
} // namespace selmo
