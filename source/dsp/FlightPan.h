#pragma once

namespace selmo
{
/** Pans the mid signal with constant power along the ball's horizontal
    position and leaves the side signal untouched. Targets change on control
    ticks; the gains glide towards them per sample. Audio thread only. */
class FlightPan
{
public:
    /** Centre gains, gains at their targets. */
    void reset() noexcept;

    /** Control tick: new targets from the position x (−1..1), the envelope level and the pan depth (0..1). */
    void setTarget (float x, float level, float depth) noexcept;

    /** One sample in place: gains glide, then the mid moves and the side stays. Inline: it runs
        for every sample of a flight, on copies whose state the caller keeps in registers. */
    void process (float& left, float& right) noexcept
    {
        panGainL += panCoef * (panTargetL - panGainL);
        panGainR += panCoef * (panTargetR - panGainR);
        // Halves first, so the sum of two enormous samples cannot overflow.
        const float mid = 0.5f * left + 0.5f * right;
        const float side = 0.5f * left - 0.5f * right;
        left = side + kSqrt2 * panGainL * mid;
        right = -side + kSqrt2 * panGainR * mid;
    }

    /** Gain of the centre position, cos(π/4). */
    static constexpr float kCentreGain = 0.70710678f;

    /** Current gains applied to the mid signal. */
    float panGainL = kCentreGain, panGainR = kCentreGain;
    /** Gains set on the last control tick. */
    float panTargetL = kCentreGain, panTargetR = kCentreGain;
    /** Share of the remaining distance the gains move per sample, at any rate. */
    float panCoef = 0.005f;

private:
    static constexpr float kSqrt2 = 1.41421356f;
};
} // namespace selmo
