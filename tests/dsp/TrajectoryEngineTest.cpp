/*
 * Checks TrajectoryEngine::evaluate, which turns a flight position t with spin and loft into a
 * point x, y and a value v. Parameterised cases pin the analytic arch at its ends and middle,
 * under full spin or loft, and outside the flight. A scan finds where loft puts the peak. The
 * DrawnCurve fixture writes the engine's pencil arrays and flags directly to check the drawn path:
 * its place, spin's pull, interpolation between points, slope, and the fall back to the analytic
 * path when either flag is off.
 */
#include "dsp/TrajectoryEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using selmo::TrajectoryEngine;

// Absolute tolerance for x and y in every case, and for v wherever a case does not loosen it.
constexpr float kTolerance = 1.0e-4f;

struct AnalyticCase
{
    const char* name;
    float t, spin, loft;
    float x, y, v;
    float vTolerance;
};

class AnalyticPath : public ::testing::TestWithParam<AnalyticCase>
{
};

TEST_P (AnalyticPath, PlacesTheBallOnTheBentArch)
{
    const auto& c = GetParam();
    // A default-built engine has no drawn curve in use, so this is the analytic path.
    const auto p = TrajectoryEngine {}.evaluate (c.t, c.spin, c.loft);
    EXPECT_NEAR (p.x, c.x, kTolerance);
    EXPECT_NEAR (p.y, c.y, kTolerance);
    EXPECT_NEAR (p.v, c.v, c.vTolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, AnalyticPath,
    ::testing::Values (
        // Straight flight: kicked from the left on the ground, highest mid-flight, landing on the right.
        AnalyticCase { "start", 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.28f, 0.005f },
        AnalyticCase { "middle", 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, kTolerance },
        AnalyticCase { "end", 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, -0.28f, 0.005f },
        // Spin holds the ball back (positive) or sends it across early (negative).
        AnalyticCase { "fullSpin", 0.5f, 1.0f, 0.0f, -0.5f, 1.0f, 0.0f, kTolerance },
        AnalyticCase { "fullBackSpin", 0.5f, -1.0f, 0.0f, 0.5f, 1.0f, 0.0f, kTolerance },
        // Full loft peaks at the goal line; full negative loft is a flat shot at half height.
        AnalyticCase { "loftPeaksAtGoal", 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.01f },
        AnalyticCase { "loftStartsOnGround", 0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.14f, 0.01f },
        AnalyticCase { "flatShotStart", 0.0f, 0.0f, -1.0f, -1.0f, 0.5f, 0.0f, kTolerance },
        AnalyticCase { "flatShotMiddle", 0.4f, 0.3f, -1.0f, -0.344f, 0.5f, 0.0f, kTolerance },
        // Positions outside the flight behave as its ends.
        AnalyticCase { "beforeKick", -3.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.28f, 0.005f },
        AnalyticCase { "pastGoal", 7.5f, 0.0f, 0.0f, 1.0f, 0.0f, -0.28f, 0.005f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (TrajectoryEngine, LoftMovesThePeakTowardsTheGoalLine)
{
    TrajectoryEngine engine;
    for (float loft : { 0.0f, 0.25f, 0.5f, 0.75f })
    {
        // Peak at 1 / (2 - loft): 0.5 for loft 0, about 0.667 for 0.5 and 0.8 for 0.75.
        const float expectedPeak = 1.0f / (2.0f - loft);
        // bestY starts below any height the path gives, so the first sample always replaces it.
        float bestT = 0.0f, bestY = -2.0f;
        // 1001 samples, 0.001 apart; the 0.002 tolerance allows two steps.
        for (int i = 0; i <= 1000; ++i)
        {
            const float t = (float) i / 1000.0f;
            const float y = engine.evaluate (t, 0.0f, loft).y;
            if (y > bestY)
            {
                bestY = y;
                bestT = t;
            }
        }
        EXPECT_NEAR (bestT, expectedPeak, 0.002f) << "loft " << loft;
        // Loft moves the peak but leaves its height at 1.
        EXPECT_NEAR (bestY, 1.0f, 1.0e-5f) << "loft " << loft;
    }
}

TEST (TrajectoryEngine, ANonFinitePositionStaysOnThePath)
{
    TrajectoryEngine engine;
    // A NaN position, with spin and loft set, must still give finite x, y and v.
    const auto p = engine.evaluate (std::numeric_limits<float>::quiet_NaN(), 0.4f, 0.2f);
    EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y) && std::isfinite (p.v));
}

//==============================================================================
class DrawnCurve : public ::testing::Test
{
protected:
    // Makes the drawn curve flat at one point and switches it on by setting both flags.
    void fill (float x, float y)
    {
        std::fill (std::begin (engine.pencilX), std::end (engine.pencilX), x);
        std::fill (std::begin (engine.pencilY), std::end (engine.pencilY), y);
        engine.pencilValid = true;
        engine.pencilActive = true;
    }

    TrajectoryEngine engine;
};

TEST_F (DrawnCurve, AFlatCurveHoldsItsPlaceAndSpinPullsItAside)
{
    fill (0.5f, 0.2f);
    for (float t : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        const auto p = engine.evaluate (t, 0.0f, 0.9f); // loft has no say over a drawn path
        EXPECT_NEAR (p.x, 0.0f, kTolerance) << t;
        EXPECT_NEAR (p.y, 0.2f, kTolerance) << t;
        EXPECT_NEAR (p.v, 0.0f, kTolerance) << t;
    }
    // With pencil x 0.5 read as 0, full spin pulls the middle of the flight to 1 and full back
    // spin to -1.
    EXPECT_NEAR (engine.evaluate (0.5f, 1.0f, 0.0f).x, 1.0f, kTolerance);
    EXPECT_NEAR (engine.evaluate (0.5f, -1.0f, 0.0f).x, -1.0f, kTolerance);
    // At the ends of the flight spin has no pull.
    EXPECT_NEAR (engine.evaluate (0.0f, 1.0f, 0.0f).x, 0.0f, kTolerance);
}

TEST_F (DrawnCurve, InterpolatesBetweenPointsAndReadsTheLastAtTheGoal)
{
    for (int i = 0; i < TrajectoryEngine::kCurvePoints; ++i)
    {
        // Pencil x climbs from 0 to 1, while y alternates between 0 and 1 from one point to the
        // next.
        engine.pencilX[i] = (float) i / 255.0f;
        engine.pencilY[i] = i % 2 == 0 ? 0.0f : 1.0f;
    }
    engine.pencilValid = engine.pencilActive = true;

    // Halfway and a quarter of the way between the first two points read 0.5 and 0.25, so y is
    // interpolated linearly.
    EXPECT_NEAR (engine.evaluate (0.5f / 255.0f, 0.0f, 0.0f).y, 0.5f, kTolerance);
    EXPECT_NEAR (engine.evaluate (0.25f / 255.0f, 0.0f, 0.0f).y, 0.25f, kTolerance);
    // At t = 1 the last point is read: its odd index holds y 1, and its pencil x of 1 places it at
    // x 1, just as pencil x 0 reads as -1 at t = 0.
    EXPECT_NEAR (engine.evaluate (1.0f, 0.0f, 0.0f).y, 1.0f, kTolerance);
    EXPECT_NEAR (engine.evaluate (1.0f, 0.0f, 0.0f).x, 1.0f, kTolerance);
    EXPECT_NEAR (engine.evaluate (0.0f, 0.0f, 0.0f).x, -1.0f, kTolerance);
}

TEST_F (DrawnCurve, VelocityFollowsTheDrawnSlope)
{
    for (int i = 0; i < TrajectoryEngine::kCurvePoints; ++i)
    {
        engine.pencilX[i] = 0.5f;
        engine.pencilY[i] = (float) i / 255.0f; // climbs steadily from ground to top
    }
    engine.pencilValid = engine.pencilActive = true;
    // y climbs steadily from 0 to 1, so at t = 0.5 the expected v is 3 × 0.06 = 0.18 and y is 0.5.
    EXPECT_NEAR (engine.evaluate (0.5f, 0.0f, 0.0f).v, 3.0f * 0.06f, 1.0e-3f);
    EXPECT_NEAR (engine.evaluate (0.5f, 0.0f, 0.0f).y, 0.5f, 1.0e-3f);
}

// The two pencil flags, valid and active, to set after fill has turned both on.
struct FallbackCase
{
    bool valid, active;
};

class DrawnCurveFallback : public DrawnCurve, public ::testing::WithParamInterface<FallbackCase>
{
};

TEST_P (DrawnCurveFallback, AnInvalidOrSwitchedOffCurveGivesTheAnalyticPath)
{
    // fill turns both flags on; they are then overwritten with the case's values.
    fill (0.9f, 0.1f);
    engine.pencilValid = GetParam().valid;
    engine.pencilActive = GetParam().active;
    // An engine that never had a curve gives the analytic result to compare with.
    const TrajectoryEngine analytic;
    for (float t : { 0.0f, 0.2f, 0.5f, 0.77f, 1.0f })
    {
        const auto a = analytic.evaluate (t, 0.35f, -0.4f);
        const auto b = engine.evaluate (t, 0.35f, -0.4f);
        // Exact equality: the fall back must compute the analytic path itself, not something close
        // to it.
        EXPECT_EQ (a.x, b.x);
        EXPECT_EQ (a.y, b.y);
        EXPECT_EQ (a.v, b.v);
    }
}

// Every combination with at least one flag off; both flags on is the drawn path that the other
// DrawnCurve tests cover.
INSTANTIATE_TEST_SUITE_P (Flags, DrawnCurveFallback,
                          ::testing::Values (FallbackCase { true, false }, FallbackCase { false, true },
                                             FallbackCase { false, false }));
} // namespace
