#pragma once

#include "dsp/TrajectoryEngine.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace selmo
{
/** The drawn curve on its way from the message side (page, loaded states) to the
    trajectory engine on the audio thread. The copy crosses under a spin lock that
    the audio thread only try-locks; two flags tell it what is waiting. The
    message side calls post() and postClear() under its own lock, one at a time. */
class PendingPencilCurve
{
public:
    static constexpr int kPoints = TrajectoryEngine::kCurvePoints;

    /** Message side: stores a complete copy of the curve, then announces it. */
    void post (const float* x, const float* y);

    /** Message side: withdraws a curve not yet taken over and announces a clear. */
    void postClear();

    /** Audio thread: a waiting clear, then a waiting curve, reach the engine.
        Never waits: a busy lock leaves the curve for the next block. */
    void deliverTo (TrajectoryEngine& engine) noexcept
    {
        deliverClear (engine);
        deliverCurve (engine);
    }

    /** The first step of deliverTo(): applies a waiting clear. */
    void deliverClear (TrajectoryEngine& engine) noexcept;

    /** The second step of deliverTo(): copies a waiting curve, limited to the unit square. */
    void deliverCurve (TrajectoryEngine& engine) noexcept;

private:
    juce::SpinLock lock;
    float pendingX[kPoints] {}, pendingY[kPoints] {};
    std::atomic<bool> dirty { false }, cleared { false };
};
} // namespace selmo
