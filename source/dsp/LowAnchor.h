#pragma once

#include <vector>

namespace selmo
{
/** Keeps the dry input's bass in place under the moving signal: the
    processed lows below 120 Hz are swapped for the dry lows. The dry lows are
    delayed by the processed path's own delay, so that with no motion the
    swap is transparent instead of cutting a notch. Audio thread only after
    prepare(). */
class LowAnchor
{
public:
    /** Sizes the block arrays and the alignment delay (`alignDelay` samples). */
    void prepare (double sampleRate, int maxBlockSize, int alignDelay);

    /** Zeroes the filter states and the alignment delay. */
    void reset() noexcept;

    /** Grows the block arrays; only for blocks longer than prepared. */
    void ensureBlockSize (int numSamples);

    /** Captures the dry lows of a block of sanitised input. */
    void capture (const float* left, const float* right, int numSamples) noexcept;

    /** Replaces the lows of the processed block with the captured dry lows. */
    void apply (float* left, float* right, int numSamples) noexcept;

    float getCoefficient() const noexcept { return lowAnchorCoef; }

private:
    float lowAnchorCoef = 0.0f;
    float dryLowL = 0.0f, dryLowR = 0.0f;
    float outputLowL = 0.0f, outputLowR = 0.0f;
    std::vector<float> dryLowBufferL, dryLowBufferR;
    std::vector<float> alignL, alignR;
    int alignPos = 0;
};
} // namespace selmo
