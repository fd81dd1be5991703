#pragma once

namespace selmo
{
/** The keeper's touch: when the ball passes the keeper on its way up the
    flight, a 46 Hz tremolo of up to 75 % depth that dies away over 45 ms, a
    short rattle as the keeper brushes the ball. Audio thread only after prepare(). */
class KeeperTouch
{
public:
    void prepare (double sampleRate) noexcept;

    /** No touch running, no position seen, gain 1. */
    void reset() noexcept;

    /** Touch level for a block: mix × how far Save stands between 12 % and 50 % (fractions in, 0..1 out). */
    static float levelFor (float save, float mix) noexcept;

    /** One sample at flight position t (−1 when idle), touch level T and keeper position K (0..1):
        returns the gain for the delayed signal and notes the position for the next sample. */
    float process (float t, float level, float keeperPosition) noexcept;

    /** True when a block at this touch level cannot fire, has nothing dying away and leaves
        the gain at exactly 1: such a block only notes its last flight position. */
    bool canStayAtRest (float level) const noexcept;

    /** process() over a block: scales each frame by its gain in place. */
    void processBlock (float* left, float* right, const float* positions, int numSamples, float level,
                       float keeperPosition) noexcept;

    /** Decaying strength of the current touch, 0..1. */
    float touchAmount = 0.0f;
    /** Phase of the dip oscillator, 0..1. */
    float touchPhase = 0.0f;
    /** Flight position of the last sample that was not idle; −1 before any. */
    float previousPosition = -1.0f;
    /** Smoothed gain applied to the signal. */
    float touchGain = 1.0f;

private:
    float touchGainSmoothing = 0.0f;
    float decay = 0.0f;
    float phaseStep = 0.0f;
};
} // namespace selmo
