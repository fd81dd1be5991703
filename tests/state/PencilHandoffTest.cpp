/*
 * Checks the handoff of a drawn curve from the processor to its TrajectoryEngine, which takes its
 * own copy only when the next block is rendered. Before that block the engine is unchanged. When a
 * set and a clear come in the same gap between blocks, the later one decides. Applying a state
 * replaces the pending or current curve, or drops it if the state holds none. The engine's copy is
 * limited to 0..1 even when the stored copy is not. The fixture prepares at 48 kHz with 64-sample
 * blocks and switches pencilActive on. A final test races a drawing thread against 20000 blocks.
 */
#include "StateTestSupport.h"

#include <thread>

namespace selmo::test
{
namespace
{
    /** A curve whose points all sit at (x, y), as the page would send it. */
    juce::String flatCurve (float x, float y)
    {
        // Every point is the same, so a copy that mixed two such curves would show up as points
        // differing from both.
        juce::String text;
        for (int k = 0; k < 256; ++k)
            text << (k > 0 ? "," : "") << x << "," << y;
        return text;
    }

    class PencilHandoff : public StateFixture
    {
    protected:
        void SetUp() override
        {
            StateFixture::SetUp();
            // The processor is prepared before any block is rendered, and pencil mode is switched
            // on so the engine can follow a drawn curve.
            prepare (48000.0, 64);
            setParam ("pencilActive", 1.0f);
        }

        void runBlock() { render (silence, 64); }

        const selmo::TrajectoryEngine& engine() const { return processor->trajectory; }

        /** True when every point of the engine's copy sits at (x, y). */
        bool engineHoldsFlat (float x, float y) const
        {
            // The comparison is exact, so a point left over from another curve cannot pass as
            // close enough.
            for (int k = 0; k < 256; ++k)
                if (! juce::exactlyEqual (engine().pencilX[k], x) || ! juce::exactlyEqual (engine().pencilY[k], y))
                    return false;
            return true;
        }

        juce::AudioBuffer<float> silence { 2, 64 };
    };

    TEST_F (PencilHandoff, NewCurveIsTakenOverAtTheNextBlock)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        // Setting the curve alone leaves the engine untouched until the next block takes the curve
        // over.
        EXPECT_FALSE (engine().pencilValid);

        runBlock();
        EXPECT_TRUE (engine().pencilValid);
        EXPECT_TRUE (engine().followsDrawnCurve());
        EXPECT_TRUE (engineHoldsFlat (0.25f, 0.75f));

        // Where the curve holds x = 0.25 and y = 0.75, evaluate returns x = -0.5 while y comes out
        // unchanged as 0.75.
        const auto point = engine().evaluate (0.5f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ (point.x, -0.5f);
        EXPECT_FLOAT_EQ (point.y, 0.75f);
    }

    TEST_F (PencilHandoff, PencilModeFollowsTheParameterEveryBlock)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        // Validity of the curve and pencil mode are separate. The curve is still taken over while
        // the mode is off, and the mode is read again in every block.
        setParam ("pencilActive", 0.0f);
        runBlock();
        EXPECT_TRUE (engine().pencilValid);
        EXPECT_FALSE (engine().pencilActive);

        setParam ("pencilActive", 1.0f);
        runBlock();
        EXPECT_TRUE (engine().followsDrawnCurve());
    }

    TEST_F (PencilHandoff, ClearReturnsTheEngineToTheAnalyticPath)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        runBlock();
        processor->clearPencilCurve();
        runBlock();
        EXPECT_FALSE (engine().pencilValid);
        EXPECT_FALSE (engine().followsDrawnCurve());

        processor->setPencilCurve (flatCurve (0.5f, 0.5f));
        runBlock();
        EXPECT_TRUE (engine().followsDrawnCurve());
        EXPECT_TRUE (engineHoldsFlat (0.5f, 0.5f));
    }

    TEST_F (PencilHandoff, ClearThenDrawBeforeABlockEndsWithTheNewCurve)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        runBlock();
        processor->clearPencilCurve();
        // Both requests arrive before one block, and the set comes last, so the new curve wins.
        processor->setPencilCurve (flatCurve (0.9f, 0.1f));
        runBlock();
        EXPECT_TRUE (engine().pencilValid);
        EXPECT_TRUE (engineHoldsFlat (0.9f, 0.1f));
    }

    TEST_F (PencilHandoff, DrawThenClearBeforeABlockEndsWithNone)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        // Here the clear comes last, so the pending curve never reaches the engine.
        processor->clearPencilCurve();
        runBlock();
        EXPECT_FALSE (engine().pencilValid);
    }

    TEST_F (PencilHandoff, StateWithoutCurveAlsoDropsACurveNotYetTakenOver)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        // This state has no PencilCurve child, so it drops a curve still waiting for a block as
        // well as one already taken over.
        processor->applyStateXml (*stateWith ({ { "pencilActive", 1.0 } }));
        runBlock();
        EXPECT_FALSE (engine().pencilValid);
    }

    TEST_F (PencilHandoff, StateWithCurveReplacesTheEnginesCurve)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        runBlock();

        float x[256], y[256];
        std::fill (x, x + 256, 0.125f);
        std::fill (y, y + 256, 0.625f);
        auto state = stateWith ({ { "pencilActive", 1.0 } });
        // The curve child holds encodeCurve's text, the same form that a saved state carries.
        state->createNewChildElement ("PencilCurve")->addTextElement (selmo::state::encodeCurve (x, y));
        processor->applyStateXml (*state);
        runBlock();
        EXPECT_TRUE (engineHoldsFlat (0.125f, 0.625f));
    }

    TEST_F (PencilHandoff, EngineCopyIsLimitedEvenWhenTheStoredCopyIsNot)
    {
        float x[256], y[256];
        // These values lie outside 0..1 and are stored raw. The engine's copy must hold them
        // limited to 1 and 0.
        std::fill (x, x + 256, 1.5f);
        std::fill (y, y + 256, -0.5f);
        auto state = stateWith ({});
        state->createNewChildElement ("PencilCurve")->addTextElement (selmo::state::encodeCurve (x, y));
        processor->applyStateXml (*state);
        runBlock();
        EXPECT_TRUE (engineHoldsFlat (1.0f, 0.0f));
    }

    TEST_F (PencilHandoff, CurveSurvivesANewPreparation)
    {
        processor->setPencilCurve (flatCurve (0.25f, 0.75f));
        runBlock();
        // Preparing again with another rate and block size must keep both the drawn curve and the
        // engine's copy.
        prepare (44100.0, 256);
        runBlock();
        EXPECT_TRUE (engine().followsDrawnCurve());
        EXPECT_TRUE (engineHoldsFlat (0.25f, 0.75f));
        EXPECT_TRUE (processor->hasDrawnCurve());
    }

    // The page redraws while blocks run: the audio thread must never see half of
    // one curve and half of another, and must end with the last curve sent.
    TEST_F (PencilHandoff, EngineNeverSeesAMixOfTwoCurvesWhileThePageDraws)
    {
        const juce::String curves[] { flatCurve (0.25f, 0.75f), flatCurve (0.75f, 0.25f) };
        std::atomic<bool> stop { false };

        // The page thread alternates between the two curves. Every 7th pass it clears right after
        // setting, and every 11th pass it also saves the state, so the blocks meet sets, clears
        // and saves in any interleaving.
        std::thread page (
            [&]
            {
                for (int i = 0; ! stop.load(); ++i)
                {
                    processor->setPencilCurve (curves[i % 2]);
                    if (i % 7 == 0)
                        processor->clearPencilCurve();
                    if (i % 11 == 0)
                    {
                        juce::MemoryBlock chunk; // a host saving meanwhile
                        processor->getStateInformation (chunk);
                    }
                }
            });

        // seenValid must be above zero; otherwise a zero count of mixed curves would only mean
        // that no curve was ever seen.
        int mixed = 0, seenValid = 0;
        for (int block = 0; block < 20000; ++block)
        {
            runBlock();
            if (! engine().pencilValid)
                continue;
            ++seenValid;
            if (! engineHoldsFlat (0.25f, 0.75f) && ! engineHoldsFlat (0.75f, 0.25f))
                ++mixed;
        }
        stop = true;
        page.join();

        EXPECT_EQ (mixed, 0);
        EXPECT_GT (seenValid, 0);

        // Once the thread has stopped, one more set followed by a block must leave exactly that
        // curve in the engine.
        processor->setPencilCurve (curves[1]);
        runBlock();
        EXPECT_TRUE (engineHoldsFlat (0.75f, 0.25f));
    }
} // namespace
} // namespace selmo::test
