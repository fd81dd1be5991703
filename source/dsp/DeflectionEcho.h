#pragma once

#include <atomic>

namespace selmo
{
/** The keeper's save echo. Adds nothing until its heads are in place.
    Audio thread only after prepare(); reset requests may come from any thread. */
class DeflectionEcho
{
public:
    void prepare (double sampleRate);

    /** Asks the audio thread to clear the echo at the start of its next block. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** Audio thread: clears the echo if a reset was requested. */
    void serviceResetRequest() noexcept
    {
        if (resetRequested.exchange (false, std::memory_order_acq_rel))
            reset();
    }

    void reset() noexcept;

    /** Adds the echo of one frame to it in place. */
    void processSample (float&, float&) noexcept {}

private:
    double sampleRate = 44100.0;
    std::atomic<bool> resetRequested { false };
};
} // namespace selmo
