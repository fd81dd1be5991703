#pragma once

namespace selmo
{
/** Stereo peak limiter with a short look-ahead: holds the output below
    0.985 and delays everything by exactly `lookahead` samples, which is part
    of the latency the processor reports. Audio thread only after prepare(). */
class StereoLookaheadLimiter
{
public:
    /** Longest look-ahead in samples (2 ms at 192 kHz). */
    static constexpr int kMaxLookaheadSamples = 384;
    /** Output ceiling, linear. */
    static constexpr float kCeiling = 0.985f;

    /** Look-ahead in samples for a host rate; rates outside 8..192 kHz are clamped. */
    static int lookaheadForRate (double sampleRate) noexcept;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Limits a block in place. With `limiting` false the samples pass as a pure delay. */
    void process (float* left, float* right, int numSamples, bool limiting) noexcept;

    int getLookahead() const noexcept { return lookahead; }

private:
    void planReduction (float peak) noexcept;
    void processSample (float& left, float& right, bool limiting) noexcept;
    bool isRelaxed() const noexcept;
    int passUnlimited (float* left, float* right, int start, int numSamples) noexcept;
    static bool anyOverCeiling (const float* left, const float* right, int n) noexcept;
    static bool allLimited (const bool* wasLimited, int n) noexcept;
    /** A stretch that neither wraps the delay ring nor needs a reduction, every slot already through the gain. */
    void delayStretch (float* left, float* right, int n) noexcept;
    int passUntilOverCeiling (float* left, float* right, int start, int end) noexcept;

    float delayL[kMaxLookaheadSamples] {};
    float delayR[kMaxLookaheadSamples] {};
    bool limited[kMaxLookaheadSamples] {};
    float gainRing[kMaxLookaheadSamples + 1] {};
    float window[kMaxLookaheadSamples + 1] {};
    double sampleRate = 48000.0;
    float releaseCoef = 0.0f;
    int lookahead = 96; // 2 ms at 48 kHz
    int writePos = 0;
    int gainPos = 0;
    float gain = 1.0f;
    int samplesSinceReduction = kMaxLookaheadSamples + 1; // beyond the look-ahead: no reduction planned
};
} // namespace selmo
