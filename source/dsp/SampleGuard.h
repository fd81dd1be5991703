#pragma once

namespace selmo
{
/** Bounds every sample the second pass produces and counts runs of broken
    ones (not finite, or far beyond full scale); a long enough run calls for
    the panic reset. Audio thread only after prepare(). */
class SampleGuard
{
public:
    /** Sets the run length that calls for a panic: 150 ms at `sampleRate`. */
    void prepare (double sampleRate) noexcept;

    /** Bounds one frame in place. At zero mix the frame passes unchanged and nothing is counted. */
    void guard (float& left, float& right, float mix) noexcept;

    /** guard() over a block, in place. */
    void guardBlock (float* left, float* right, int numSamples, float mix) noexcept;

    /** True once the broken run has lasted long enough. */
    bool panicDue() const noexcept { return badSampleCount >= panicThreshold; }

    /** Starts counting afresh, after a panic or a preparation. */
    void clear() noexcept { badSampleCount = 0; }

    int getPanicThreshold() const noexcept { return panicThreshold; }

private:
    int badSampleCount = 0;
    int panicThreshold = 1;
};
} // namespace selmo
