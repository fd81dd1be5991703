#pragma once

#include "TptLowPass.h"

#include <cmath>

namespace selmo
{
/** Sweeping low-pass that follows the ball's height: fully open at the top of
    the flight, closing exponentially towards 150 Hz as the ball drops, by as
    much as the depth allows. The cutoff glides once per control tick. Audio
    thread only after prepare(). */
class SelmoFilter
{
public:
    /** Prepares both channels, fully open, with a 12 ms glide counted in control ticks. */
    void prepare (double sampleRate) noexcept;

    /** Clears the filter state and opens the cutoff fully. */
    void reset() noexcept;

    /** Control tick: height y (0..1), envelope level and the shaped depth (0..1). */
    void filterTick (float y, float level, float shapedDepth) noexcept;

    /** One sample of each channel in place; inline, as it runs for every sample of a flight. */
    void process (float& left, float& right) noexcept
    {
        left = lowPass.processSample (0, left);
        right = lowPass.processSample (1, right);
        if (! std::isfinite (left) || ! std::isfinite (right))
        {
            // A finite but enormous input can still overflow the filter's state; left
            // alone it would stay non-finite and silence the flight for good.
            lowPass.reset();
            left = right = 0.0f;
        }
    }

    /** The depth shaping applied once per block: depth^0.4 lets small depths already be heard. */
    static float shapeDepth (float depth) noexcept;

    /** Lowest cutoff, in hertz, reached with the ball on the ground at full depth. */
    static constexpr float kMinCutoff = 150.0f;

    /** The fully open cutoff in hertz for this rate. */
    float getMaxCutoff() const noexcept { return maxCutoff; }

    /** The smoothed cutoff in hertz. */
    float getCutoff() const noexcept { return cutoff; }

private:
    double sampleRate = 44100.0;
    float maxCutoff = 20000.0f; // Hz
    float cutoff = 20000.0f; // Hz
    float cutoffCoef = 0.03f;
    TptLowPass lowPass; // both channels at one cutoff
};
} // namespace selmo
