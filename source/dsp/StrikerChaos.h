#pragma once

#include "FlightControls.h"

#include <cstdint>

namespace selmo
{
/** The per-cycle dice of a flight: striker chaos offsets spin and loft by
    random amounts weighted by the chosen character, keeper chance decides
    whether the keeper saves and walks the keeper along the goal line. One
    xorshift32 generator restarted by reset(), so the same input and parameters
    always throw the same dice. Audio thread only. */
class StrikerChaos
{
public:
    /** Number of striker characters (Manual, Curly, Rocket, Lofty, Jinx). */
    static constexpr int kNumCharacters = 5;
    /** How strongly chaos moves the spin, per character. */
    static constexpr float kWSpin[kNumCharacters] { 0.6f, 1.0f, 0.25f, 0.3f, 1.0f };
    /** How strongly chaos moves the loft, per character. */
    static constexpr float kWLoft[kNumCharacters] { 0.6f, 0.3f, 0.2f, 1.0f, 1.0f };

    /** Seed of the generator after every reset. */
    static constexpr std::uint32_t kSeed = 0x9e3779b9u;

    /** Restarts the generator and the cycle bookkeeping; the next block starts a new cycle. */
    void reset() noexcept;

    /** Block-start test: true when a new flight cycle begins. In Move mode a wrap of
        the flight clock's phase since the last block, in Kick mode a launch in this
        block; a pending reset counts in both. */
    bool isNewCycle (bool kickMode, float phase, bool launched) noexcept;

    /** Throws the cycle's dice: chaos and chance are fractions (0..1), the character 0..4 (clamped). */
    void startCycle (float chaos, float chance, int character) noexcept;

    /** Glides the effective spin and loft (percent) towards the raw values plus the
        chaos offsets over a block of `numSamples`, or takes the raw values at once
        when chaos is off, and returns the block's controls. */
    FlightControls update (float spinPercent, float loftPercent, float keeperPosPercent, float save, float chaos,
                           float chance, int numSamples, double sampleRate) noexcept;

    /** One draw: steps the generator and returns a number uniform in [0, 1). */
    float nextUniform() noexcept;

    /** Keeper walk: one random step from `position` (percent), reflected back into 20..85. */
    static float walkKeeper (float position, float step) noexcept;

    /** State of the xorshift generator. */
    std::uint32_t rngState = kSeed;
    /** Flight-clock phase seen at the previous block start (Move-mode wrap test). */
    float prevCyclePhase = 0.0f;
    /** Start a new cycle at the next block regardless of the test. */
    bool cyclePending = true;
    /** Effective spin and loft in percent (−100..100). */
    float effSpin = 0.0f, effLoft = 0.0f;
    /** Random offsets in percent drawn at the last cycle. */
    float chaosSpinOffset = 0.0f, chaosLoftOffset = 0.0f;
    /** The keeper's chance decision for the current cycle. */
    bool keeperSaveDecision = true;
    /** The keeper's walking position in percent (20..85). */
    float keeperWalkPos = 64.0f;

private:
    static constexpr float kStartKeeperPos = 64.0f; // percent
};
} // namespace selmo
