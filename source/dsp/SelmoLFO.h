#pragma once

#include "HostTiming.h"

namespace selmo
{
/** The Move-mode flight clock: a phase 0..1 that runs freely at the flight
    rate or locks to the host's tempo and position, shaped into a flight
    position by one of three waves. Audio thread only after prepare(). */
class SelmoLFO
{
public:
    /** Wave shapes, as the wave choice numbers them. */
    enum Wave : int
    {
        Sine = 0,
        Triangle = 1,
        Saw = 2
    };

    /** Number of sync divisions. */
    static constexpr int kNumDivisions = 13;

    /** Quarter-note beats in one cycle for each sync division (1/1 … 1/32, dotted and triplet). */
    static constexpr double beatMultipliers[kNumDivisions] { 4.0,  2.0,       3.0,  4.0 / 3.0, 1.0,
                                                             1.5,  2.0 / 3.0, 0.5,  0.75,      1.0 / 3.0,
                                                             0.25, 1.0 / 6.0, 0.125 };

    /** Beats per cycle for a division index, clamped to the table. */
    static double beatsForDivision (int division) noexcept;

    /** Stores the rate; phase 0, rates back to 2 Hz, a 40 ms rate glide. */
    void prepare (double sampleRate) noexcept;

    /** Once per block: the wave, and the rate the phase glides to. Free running it
        is `speedHz`; synced it follows the host's tempo (kept from the last block
        when the host reports none), and while the host plays the phase is pulled
        half way towards the host's place in the cycle. */
    void setBlockTarget (int waveIndex, bool tempoSync, int syncDivision, float speedHz,
                         const HostTiming& host) noexcept;

    /** One sample: returns the flight position (0..1) from the phase before the
        step, then glides the rate and advances the phase. While a drawn curve is
        followed the position is the phase after the step instead, so the curve
        always runs forward once per cycle. */
    float advance (bool followsDrawnCurve) noexcept;

    /** advance() without the position, for samples whose position nobody reads. Inline: it
        runs for every sample, on copies whose state the caller keeps in registers. */
    void step() noexcept
    {
        rate += rateCoef * (targetRate - rate);
        lastIncrement = rate / sampleRate;
        phase += lastIncrement;
        if (phase >= 1.0)
            phase -= 1.0;
    }

    /** Flight position of a phase for the current wave. */
    float shape (double phaseToShape) const noexcept;

    /** Position in the cycle, 0 ≤ phase < 1. */
    double getPhase() const noexcept { return phase; }

    /** Sets the phase (wrapped into 0..1). */
    void setPhase (double newPhase) noexcept;

    /** Phase step of the last advance (cycles per sample). */
    double getLastIncrement() const noexcept { return lastIncrement; }

    /** Current (gliding) and target rates in hertz. */
    float getRate() const noexcept { return rate; }
    float getTargetRate() const noexcept { return targetRate; }

private:
    void pullTowards (double hostPhase) noexcept;

    static constexpr float kDefaultRate = 2.0f; // Hz
    double sampleRate = 44100.0;
    double phase = 0.0;
    float rate = kDefaultRate;
    float targetRate = kDefaultRate;
    float rateCoef = 0.02f;
    int wave = Sine;
    double lastIncrement = 0.0;
};
} // namespace selmo
