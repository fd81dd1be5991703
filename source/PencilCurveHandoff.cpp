// The drawn curve's way from the page (message thread) and from loaded states
// to the trajectory engine (audio thread), without the audio thread waiting.

#include "PencilCurveText.h"
#include "PluginProcessor.h"

#include <algorithm>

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
