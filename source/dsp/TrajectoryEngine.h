#pragma once

namespace selmo
{
/** Turns a flight position (0 at the kick, 1 at the goal line) into the ball's
    place on its path: pan position, height and vertical velocity. The path is
    either analytic, bent by spin and arched by loft, or the curve drawn with the
    pencil tool. A plain value object; audio thread only. */
class TrajectoryEngine
{
public:
    /** Number of points of a drawn curve. */
    static constexpr int kCurvePoints = 256;

    /** The ball's place on its path for one flight position. */
    struct Point
    {
        float x = 0.0f; /**< pan position, −1 (left) .. 1 (right) */
        float y = 0.0f; /**< height, 0 (ground) .. 1 (top), clamped to −1 .. 1 */
        float v = 0.0f; /**< vertical velocity, −1 .. 1 */
    };

    /** Evaluates the path at flight position t (clamped to 0..1) with spin and
        loft as fractions (−1..1). Uses the drawn curve when it is valid and
        switched on, else the analytic path. Changes nothing. */
    Point evaluate (float t, float spin, float loft) const noexcept;

    /** True when evaluate() follows the drawn curve. */
    bool followsDrawnCurve() const noexcept { return pencilValid && pencilActive; }

    /** Height of the analytic path at s (0..1) for loft L (−1..1): an arch whose
        peak moves towards the goal line with positive loft and that flattens
        towards a straight shot at half height with negative loft. */
    static float yOfT (float s, float loft) noexcept;

    /** Linear read of a drawn-curve array at path parameter s (0..1). */
    static float curveAt (const float* curve, float s) noexcept;

    /** Horizontal coordinates of the drawn path, 0 (left) .. 1 (right); point i at path parameter i/255. */
    float pencilX[kCurvePoints] {};
    /** Heights of the drawn path, 0 (ground) .. 1 (top). */
    float pencilY[kCurvePoints] {};
    /** The arrays hold a usable curve. */
    bool pencilValid = false;
    /** The drawn curve is switched on (mirrors the pencil mode switch each block). */
    bool pencilActive = false;

private:
    Point evaluateDrawn (float t, float tm, float tp, float spin) const noexcept;
    static Point evaluateAnalytic (float t, float tm, float tp, float spin, float loft) noexcept;

    static constexpr float kSlopeStep = 0.03f; // flight position either side of t for the velocity
    static constexpr float kVelocityScale = 3.0f; // maps the height difference over 0.06 of the flight to −1..1
};
} // namespace selmo
