#include "processor/PendingPencilCurve.h"

#include <gtest/gtest.h>

namespace
{
using selmo::PendingPencilCurve;
using selmo::TrajectoryEngine;

struct FlatCurve
{
    explicit FlatCurve (float value)
    {
        std::fill (std::begin (x), std::end (x), value);
        std::fill (std::begin (y), std::end (y), value);
    }

    float x[PendingPencilCurve::kPoints], y[PendingPencilCurve::kPoints];
};

bool holdsFlat (const TrajectoryEngine& engine, float value)
{
    for (int k = 0; k < PendingPencilCurve::kPoints; ++k)
        if (! juce::exactlyEqual (engine.pencilX[k], value) || ! juce::exactlyEqual (engine.pencilY[k], value))
            return false;
    return true;
}

// The page clears and draws anew while the audio thread is between its read of
// the clear flag and its read of the new-curve flag.
TEST (PendingPencilCurve, ClearAndDrawBetweenTheAudioThreadsTwoReadsKeepTheNewCurve)
{
    PendingPencilCurve pending;
    TrajectoryEngine engine;
    const FlatCurve first (0.25f), second (0.75f);

    pending.post (first.x, first.y);
    pending.deliverTo (engine);
    ASSERT_TRUE (engine.pencilValid);

    pending.deliverClear (engine); // audio thread: nothing cleared yet
    pending.postClear(); // page: clear
    pending.post (second.x, second.y); // page: a new drawing
    pending.deliverCurve (engine); // audio thread: takes the new curve
    EXPECT_TRUE (engine.pencilValid);
    EXPECT_TRUE (holdsFlat (engine, 0.75f));

    for (int block = 0; block < 3; ++block)
    {
        pending.deliverTo (engine);
        EXPECT_TRUE (engine.pencilValid) << "block " << block;
        EXPECT_TRUE (holdsFlat (engine, 0.75f)) << "block " << block;
    }
}

TEST (PendingPencilCurve, ClearBetweenTheTwoReadsStillReachesTheEngine)
{
    PendingPencilCurve pending;
    TrajectoryEngine engine;
    const FlatCurve curve (0.25f);

    pending.post (curve.x, curve.y);
    pending.deliverTo (engine);

    pending.deliverClear (engine);
    pending.postClear();
    pending.deliverCurve (engine);
    pending.deliverTo (engine);
    EXPECT_FALSE (engine.pencilValid);
}
} // namespace
