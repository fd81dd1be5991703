// The drawn curve's way from the page (message thread) and from loaded states
// to the trajectory engine (audio thread), without the audio thread waiting.

#include "PluginProcessor.h"
#include "state/PencilCurveText.h"
#include "state/StateXml.h"

#include <algorithm>

static_assert (SelmoProcessor::kPencilPoints == selmo::TrajectoryEngine::kCurvePoints
                   && SelmoProcessor::kPencilPoints == selmo::pencil::kPoints
                   && SelmoProcessor::kPencilPoints == selmo::state::kCurvePoints,
               "every copy of the drawn curve has the same number of points");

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
    pendingPencilCurve.post (x, y);
}

void SelmoProcessor::dropPencilCurve()
{
    hasPencilCurve = false;
    pendingPencilCurve.postClear();
}

void SelmoProcessor::takeOverPencilCurve (bool pencilModeOn) noexcept
{
    // A clear is handled before a new curve, so "clear, then draw" before this
    // block ends with the new curve, and "draw, then clear" with none.
    pendingPencilCurve.deliverTo (trajectory);
    trajectory.pencilActive = pencilModeOn;
}
