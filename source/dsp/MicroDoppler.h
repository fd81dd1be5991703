#pragma once

#include "CatmullRom.h"

#include <algorithm>
#include <vector>

namespace selmo
{
/** Short modulated stereo delay that bends the pitch with the ball's
    vertical speed. Its resting delay is part of the reported latency.
    Audio thread only after prepare(). */
class MicroDoppler
{
public:
    /** Centre delay in samples for a rate: 6 ms, rounded half away from zero. */
    static int centreDelayForRate (double sampleRate) noexcept;

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Control tick: new head target from the vertical velocity (−1..1) and the depth (envelope × range). */
    void updateTarget (float velocity, float depth) noexcept;

    /** Writes a run of frames and reads the delayed, interpolated frames into the outputs
        (which may be the inputs). The head target holds for the run. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    /** Writes one frame and replaces it by the delayed, interpolated frame: process() one
        sample at a time, each read taken right after its write. */
    void processSample (float& left, float& right) noexcept
    {
        auto glide = headGlide();
        const float delay = glide.next();
        setHead (glide);
        processSamples (&left, &right, &left, &right, &delay, 1);
    }

    /** The head's glide towards its target, one sample per next(). It depends on the control
        ticks alone, never on the audio, so a caller may run it ahead, beside recursions of
        its own, and hand the delays to processWithDelays(). */
    struct HeadGlide
    {
        float delay, target, smoothing, maxDelay;

        float next() noexcept
        {
            delay += smoothing * (target - delay);
            // Written so that a NaN lands on the shortest delay instead of passing the clamp.
            delay = delay >= 1.0f ? std::min (delay, maxDelay) : 1.0f;
            return delay;
        }
    };

    /** The glide from where the head is now, towards the current target. */
    HeadGlide headGlide() const noexcept { return { currentDelay, targetDelay, delaySmoothing, (float) (size - 1) }; }

    /** Takes over where a glide from headGlide() has got to. */
    void setHead (const HeadGlide& glide) noexcept { currentDelay = glide.delay; }

    /** process() with each sample's head delay worked out already, by next() of glides from
        headGlide() in the order of the samples. */
    void processWithDelays (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            const float* delays, int numSamples) noexcept;

    int getCentreDelaySamples() const noexcept { return (int) centreDelay; }
    int getSize() const noexcept { return size; }

    /** Catmull-Rom cubic between ring[n] and ring[n + 1] at fraction f (0 ≤ n < size, 0 ≤ f < 1),
        with both outer neighbours taken round the ring. */
    static float catmullRom (const float* ring, int size, int n, float f) noexcept
    {
        return catmull_rom::read (ring, size, n, f);
    }

private:
    /** Longest run worked out at once, samples. */
    static constexpr int kMaxRun = 32;

    /** A run whose writes do not wrap: false, with nothing changed, when its reads cannot be taken ahead. */
    bool processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, const float* delays,
                     int count) noexcept;
    /** One sample after another, reading each right after its write. */
    void processSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                         const float* delays, int numSamples) noexcept;
    /** True when no read of a run touches the ring samples start .. start + length − 1. */
    static bool readsMissStretch (const int* indices, int count, int start, int length) noexcept;

    /** Where a head `delay` samples behind `write` reads, inside a ring of `ringEnd` samples. */
    static float readPosition (int write, float delay, float ringEnd) noexcept
    {
        float readPos = (float) write - delay;
        if (readPos < 0.0f)
            readPos += ringEnd;
        // A position outside the ring, a NaN among them, reads at its start rather than outside it.
        if (! (readPos >= 0.0f && readPos < ringEnd))
            readPos = 0.0f;
        return readPos;
    }

    double sampleRate = 44100.0;
    int size = 1764; // 40 ms at 44.1 kHz
    std::vector<float> ringL, ringR;
    int writeIndex = 0;
    float centreDelay = 265.0f; // 6 ms at 44.1 kHz
    float currentDelay = 265.0f;
    float targetDelay = 265.0f;
    float delaySmoothing = 0.0f;
    float smoothedDepth = 0.0f;
    float depthSmoothing = 0.0f;
};
} // namespace selmo
