#pragma once

#include "KeeperProfile.h"

namespace selmo
{
/** How the save echo's time is set, in the order of the save time mode choice. */
enum class SaveTimeMode : int
{
    flight, // follows the flight period and the keeper's position along it
    free, // the save time setting
    sync // a note value at the tempo
};

/** What the echo time is computed from, as plain numbers. */
struct SaveEchoTimeInputs
{
    int mode = 0; // SaveTimeMode index; unknown indices count as free
    float speedHz = 2.0f; // flight rate; its period is the flight's length
    float keeperPosition = 0.64f; // where along the flight the keeper stands, 0..1
    float freeMs = 300.0f; // the save time setting, milliseconds
    double tempoBpm = 120.0; // tempo for the synced time
    double beatsPerCycle = 0.5; // quarter-note beats of the synced note value
};

/** The save echo's time in seconds, never longer than the echo ring's 1.5 s. */
float saveEchoTimeSeconds (const KeeperProfile& profile, const SaveEchoTimeInputs& in) noexcept;
} // namespace selmo
