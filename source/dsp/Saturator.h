#pragma once

namespace Delka::Saturation
{
/** Saturation stage with five voicings. Passes the signal through until
    its curves are in place. Audio thread only after prepare(). */
class Saturator
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Colours a stereo block in place with a drive of 0..1. */
    void process (float* left, float* right, int numSamples, float drive) noexcept;

    int voicingIndex = 1;
    int voicingBrightness = 1;

private:
    double sampleRate = 44100.0;
};
} // namespace Delka::Saturation
