#include "state/StateTestSupport.h"

#include <cstring>
#include <limits>

// A parameter that comes back to its default, by a host state, by automation or
// from a value that is not a number, must sound exactly as on an instance that
// never moved it: the parameter tree holds an unmoved default unrounded but every
// later value rounded to the step, and ignores a value within a rounding error of
// the one it holds, so the two instances' trees may hold different numbers.

namespace selmo::test
{
namespace
{
    enum class Return
    {
        hostState, // a state that gives the default as a preset file writes it
        automation, // the host sets the default's normalised value
        notANumber // the value is a NaN, which reads as the default
    };

    float defaultNormalised (SelmoProcessor& p, int index) { return p.getParameters()[index]->getDefaultValue(); }

    /** Moves the parameter well away from its default, as a host's automation would. */
    void moveAway (SelmoProcessor& p, int index)
    {
        const float start = defaultNormalised (p, index);
        p.getParameters()[index]->setValueNotifyingHost (start < 0.5f ? 1.0f : 0.0f);
    }

    class ParameterAtDefault : public StateFixture, public ::testing::WithParamInterface<Return>
    {
    protected:
        void restore (SelmoProcessor& p, const juce::String& text)
        {
            const auto chunk = chunkOfText (text);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        /** Brings the parameter back to its default on `p`; `reference` is a fresh instance
            that gets the same host call where there is one. */
        void bringBack (SelmoProcessor& p, SelmoProcessor& reference, int index)
        {
            const auto id = parameterIDsInOrder()[index];
            switch (GetParam())
            {
                case Return::hostState:
                {
                    const auto text = stateWith ({ { id.toRawUTF8(), defaultOf (p, id.toRawUTF8()) } })->toString();
                    restore (p, text);
                    restore (reference, text);
                    break;
                }
                case Return::automation:
                    p.getParameters()[index]->setValueNotifyingHost (defaultNormalised (p, index));
                    break;
                case Return::notANumber:
                    p.apvts.getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());
                    break;
            }
        }
    };

    TEST_P (ParameterAtDefault, EngineReadsWhatAFreshInstanceReads)
    {
        for (int index = 0; index < kNumParameters; ++index)
        {
            SelmoProcessor moved, fresh;
            moveAway (moved, index);
            bringBack (moved, fresh, index);

            const float value = ParameterSnapshot (moved.apvts).raw (index);
            const float expected = ParameterSnapshot (fresh.apvts).raw (index);
            EXPECT_EQ (std::memcmp (&value, &expected, sizeof (float)), 0)
                << parameterIDsInOrder()[index] << " reads " << value << ", a fresh instance " << expected;
        }
    }

    std::string returnName (const ::testing::TestParamInfo<Return>& info)
    {
        switch (info.param)
        {
            case Return::hostState:
                return "ByHostState";
            case Return::automation:
                return "ByAutomation";
            case Return::notANumber:
                return "FromNotANumber";
        }
        return {};
    }

    INSTANTIATE_TEST_SUITE_P (EveryWayBack, ParameterAtDefault,
                              ::testing::Values (Return::hostState, Return::automation, Return::notANumber),
                              returnName);

    /** The whole engine: a used instance given the default filter range by a state sounds
        to the bit like a fresh one given the same state (at a power and mix where the
        filter's depth shows the rounding of the range). */
    TEST_F (StateFixture, StateBackAtDefaultSoundsLikeAFreshInstance)
    {
        constexpr double kRenderRate = 48000.0;
        constexpr int kRenderBlock = 512;
        const auto away = chunkOfText (stateWith ({ { "filterRange", 16.9 } })->toString());
        const auto back =
            chunkOfText (stateWith ({ { "filterRange", 60.0 }, { "power", 22.2 }, { "mix", 92.1 } })->toString());

        processor->setStateInformation (away.getData(), (int) away.getSize());
        prepare (kRenderRate, kRenderBlock);
        render (noise (4 * kRenderBlock, 1), kRenderBlock);
        processor->setStateInformation (back.getData(), (int) back.getSize());
        prepare (kRenderRate, kRenderBlock);
        const auto used = render (noise (16 * kRenderBlock, 2), kRenderBlock);

        processor = std::make_unique<SelmoProcessor>();
        processor->setStateInformation (back.getData(), (int) back.getSize());
        prepare (kRenderRate, kRenderBlock);
        const auto fresh = render (noise (16 * kRenderBlock, 2), kRenderBlock);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (used.getReadPointer (c), fresh.getReadPointer (c),
                                    sizeof (float) * (size_t) used.getNumSamples()),
                       0)
                << "channel " << c;
    }
} // namespace
} // namespace selmo::test
