#include "PendingPencilCurve.h"

#include <algorithm>
#include <cmath>

namespace selmo
{
namespace
{
    float limitToUnit (float value) noexcept { return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value); }
} // namespace

void PendingPencilCurve::post (const float* x, const float* y)
{
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        std::copy (x, x + kPoints, pendingX);
        std::copy (y, y + kPoints, pendingY);
    }
    // A clear posted earlier is over once a new curve exists. Left set, it could
    // reach the engine after this curve (the audio thread reads the two flags one
    // after the other) and drop the curve that the page still shows.
    cleared.exchange (false);
    // Only a complete pending copy is announced.
    dirty.exchange (true);
}

void PendingPencilCurve::postClear()
{
    dirty.exchange (false);
    cleared.exchange (true);
}

void PendingPencilCurve::deliverClear (TrajectoryEngine& engine) noexcept
{
    if (cleared.exchange (false))
        engine.pencilValid = false;
}

void PendingPencilCurve::deliverCurve (TrajectoryEngine& engine) noexcept
{
    // One attempt only: a busy lock leaves the flag set for the next block.
    if (dirty.load() && lock.tryEnter())
    {
        for (int k = 0; k < kPoints; ++k)
        {
            engine.pencilX[k] = limitToUnit (pendingX[k]);
            engine.pencilY[k] = limitToUnit (pendingY[k]);
        }
        engine.pencilValid = true;
        dirty.exchange (false);
        lock.exit();
    }
}
} // namespace selmo
