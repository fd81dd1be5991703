#pragma once

#include <cmath>

namespace selmo
{
/** What the host's play head reported for one block: tempo, position in
    quarter notes and the playing flag. Values that a host cannot mean (a tempo
    that is negative or not finite, a position that is not finite) count as not
    reported, so one bad answer cannot poison the flight clock. */
struct HostTiming
{
    bool hasTempo = false; /**< a usable tempo was reported */
    double tempo = 0.0; /**< beats per minute, ≥ 0; 0 stops the synced flight */
    bool hasPosition = false; /**< a usable position was reported */
    double ppqPosition = 0.0; /**< position in quarter notes */
    bool isPlaying = false; /**< the host's transport runs */

    /** Accepts a reported tempo unless it is negative or not finite. */
    void setTempo (double bpm) noexcept
    {
        hasTempo = std::isfinite (bpm) && bpm >= 0.0;
        tempo = hasTempo ? bpm : 0.0;
    }

    /** Accepts a reported position unless it is not finite. */
    void setPosition (double quarterNotes) noexcept
    {
        hasPosition = std::isfinite (quarterNotes);
        ppqPosition = hasPosition ? quarterNotes : 0.0;
    }
};
} // namespace selmo
