#pragma once

namespace selmo
{
/** Flight-position oscillator: a phase 0..1 that runs at the flight rate.
    Audio thread only after prepare(). */
class SelmoLFO
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Sets the rate in hertz that the phase runs at. */
    void setRate (float hz) noexcept { targetRate = hz; }

    /** Advances one sample and returns the new phase (0..1). */
    float advance() noexcept;

    float getPhase() const noexcept { return phase; }

private:
    static constexpr float kDefaultRate = 2.0f; // Hz
    double sampleRate = 44100.0;
    float phase = 0.0f;
    float rate = kDefaultRate;
    float targetRate = kDefaultRate;
    float glide = 0.02f;
};
} // namespace selmo
