// The drawn curve's way from the page (message thread) and from loaded states
// to the trajectory engine (audio thread), without the audio thread waiting.

#include "PluginProcessor.h"
#include "state/PencilCurveText.h"
#include "state/StateXml.h"

#include <algorithm>
#include <cmath>

static_assert (SelmoProcessor::kPencilPoints == selmo::TrajectoryEngine::kCurvePoints
                   && SelmoProcessor::kPencilPoints == selmo::pencil::kPoints
                   && SelmoProcessor::kPencilPoints == selmo::state::kCurvePoints,
               "every copy of the drawn curve has the same number of points");

namespace
{
float limitToUnit (float value) noexcept { return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value); }
} // namespace

void SelmoProcessor::setPencilCurve (const juce::String& text)
{
    float x[kPencilPoints], y[kPencilPoints];
    if (! selmo::pencil::parseCurveText (text, x, y))
        return;

    const juce::ScopedLock guard (messageStateLock);
    storePencilCurve (x, y);
}

void SelmoProcessor::clearPencilCurve()
{
    const juce::ScopedLock guard (messageStateLock);
    dropPencilCurve();
}

juce::String SelmoProcessor::getPencilCurve() const
{
    const juce::ScopedLock guard (messageStateLock);
    if (! hasPencilCurve)
        return {};
    return selmo::pencil::formatCurveText (storedPencilX, storedPencilY);
}

bool SelmoProcessor::hasDrawnCurve() const
{
    const juce::ScopedLock guard (messageStateLock);
    return hasPencilCurve;
}

void SelmoProcessor::storePencilCurve (const float* x, const float* y)
{
    std::copy (x, x + kPencilPoints, storedPencilX);
    std::copy (y, y + kPencilPoints, storedPencilY);
    hasPencilCurve = true;

    {
        const juce::SpinLock::ScopedLockType pendingGuard (pencilSpinLock);
        std::copy (x, x + kPencilPoints, pendingPencilX);
        std::copy (y, y + kPencilPoints, pendingPencilY);
    }
    // Only a complete pending copy is announced.
    pencilDirty.exchange (true);
}

void SelmoProcessor::dropPencilCurve()
{
    hasPencilCurve = false;
    pencilDirty.exchange (false);
    pencilCleared.exchange (true);
}

void SelmoProcessor::takeOverPencilCurve (bool pencilModeOn) noexcept
{
    // A clear is handled before a new curve, so "clear, then draw" before this
    // block ends with the new curve, and "draw, then clear" with none.
    if (pencilCleared.exchange (false))
        trajectory.pencilValid = false;

    // One attempt only: a busy lock leaves the flag set for the next block.
    if (pencilDirty.load() && pencilSpinLock.tryEnter())
    {
        for (int k = 0; k < kPencilPoints; ++k)
        {
            trajectory.pencilX[k] = limitToUnit (pendingPencilX[k]);
            trajectory.pencilY[k] = limitToUnit (pendingPencilY[k]);
        }
        trajectory.pencilValid = true;
        pencilDirty.exchange (false);
        pencilSpinLock.exit();
    }

    trajectory.pencilActive = pencilModeOn;
}
