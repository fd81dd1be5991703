#pragma once

namespace selmo
{
/** Sweeping low-pass that follows the ball's height. Passes the signal
    through until the sweep is in place. Audio thread only after prepare(). */
class SelmoFilter
{
public:
    void prepare (double sampleRate, int maxBlockSize) noexcept;
    void reset() noexcept;

    /** Filters one mid sample in place. */
    float processSample (float x) noexcept { return x; }

private:
    double sampleRate = 44100.0;
};
} // namespace selmo
