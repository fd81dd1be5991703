#pragma once

namespace selmo
{
/** Finds kicks (sharp onsets) in the input: a fast peak envelope that jumps
    clearly above a slow one and above an absolute floor fires a kick, then the
    detector waits out a hold-off and for the fast envelope to settle before it
    re-arms. Audio thread only after prepare(). */
class KickDetector
{
public:
    /** Sets the envelope coefficients and the hold-off for a rate, then resets. */
    void prepare (double sampleRate) noexcept;

    /** Envelopes to 0, no hold-off, armed. */
    void reset() noexcept;

    /** Runs over n samples of both channels; true when a kick fired on any of them.
        `sensitivity` is 0..1 (clamped); higher fires on smaller jumps. A non-finite
        sample counts as silence so that the envelopes stay usable. */
    bool process (const float* left, const float* right, int n, float sensitivity) noexcept;

    /** Length of the hold-off after a kick, in samples. */
    int getHoldOffSamples() const noexcept { return holdOffSamples; }

private:
    static float coefficientFor (double seconds, double sampleRate) noexcept;

    double sampleRate = 44100.0;
    float fastEnv = 0.0f, slowEnv = 0.0f;
    float fastAttackCoef = 0.02f, fastReleaseCoef = 0.002f;
    float slowAttackCoef = 0.002f, slowReleaseCoef = 0.0002f;
    int holdCounter = 0;
    int holdOffSamples = 3528; // 80 ms at 44.1 kHz
    bool armed = true;
};
} // namespace selmo
