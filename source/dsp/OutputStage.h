#pragma once

namespace selmo
{
/** Output level with a per-block linear ramp, then a soft clip above 1.
    Audio thread only after reset(). */
class OutputStage
{
public:
    void reset() noexcept { outputGainState = 1.0f; }

    /** Applies `levelDb` to every channel of a block in place. */
    void process (float* const* channels, int numChannels, int numSamples, float levelDb) noexcept;

    /** Soft clip: unchanged up to 1, approaching 1.4 above, 0 for non-finite input. */
    static float softClip (float x) noexcept;

    float getGainState() const noexcept { return outputGainState; }

private:
    float outputGainState = 1.0f;
};
} // namespace selmo
