/*
 * Checks what the processor tells a host without any audio: name, tail length, MIDI, programs, bus
 * names and the default preset. It checks which bus layouts are accepted. It checks that the
 * display values shared with the interface start from fixed idle values and return to them after
 * each prepare. It checks that any state restore, even of bytes that cannot be read, clears the
 * default-preset flag. The fixture supplies the processor together with prepare, setParam, render
 * and noise.
 */
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;
using Set = juce::AudioChannelSet;

TEST_F (ProcessorFixture, AnswersTheHostsQuestionsAboutItself)
{
    EXPECT_EQ (processor->getName(), "SELMO");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 65.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->hasEditor()); // the interface's SelmoPlugin adds the editor
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // Any program index, in range or beyond it, gives an empty name.
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_EQ (processor->getProgramName (5), "");
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getCurrentPresetName(), "Kick-Off");
    // A new processor wants its default preset until a state restore arrives; the last test shows
    // a restore clearing the flag.
    EXPECT_TRUE (processor->needsDefaultPreset);
}

// Only mono or stereo input into stereo output is accepted; every other pairing, including a
// disabled bus, is refused.
TEST_F (ProcessorFixture, AcceptsOnlyMonoOrStereoIntoStereo)
{
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        // Each case is a layout with exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorFixture, DisplayValuesStartIdleBeforeTheFirstBlockAndAfterEveryPreparation)
{
    // Idle values: a position of -1 is below the 0 or more that rendering gives, and spin 50, loft
    // 0 and keeper position 64 equal those parameters' defaults.
    auto expectStartValues = [this]
    {
        EXPECT_FLOAT_EQ (processor->uiPosition.load(), -1.0f);
        EXPECT_FLOAT_EQ (processor->uiSpin.load(), 50.0f);
        EXPECT_FLOAT_EQ (processor->uiLoft.load(), 0.0f);
        EXPECT_FLOAT_EQ (processor->uiKeeperPos.load(), 64.0f);
        EXPECT_EQ (processor->uiKeeperActive.load(), 1);
        EXPECT_FLOAT_EQ (processor->uiSaveTime.load(), 0.0f);
    };
    expectStartValues();

    prepare();
    // Spin is moved and a block rendered, so the second prepare has changed display values to
    // reset.
    setParam ("spin", -20.0f);
    render (noise (2048), 512);
    EXPECT_FLOAT_EQ (processor->uiSpin.load(), -20.0f);
    EXPECT_GE (processor->uiPosition.load(), 0.0f);

    prepare();
    expectStartValues();
}

TEST_F (ProcessorFixture, StateRestoreSuppressesTheDefaultPresetEvenWhenUnreadable)
{
    // sizeof counts the closing zero, so 12 unreadable bytes are passed.
    const char garbage[] = "not a state";
    processor->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FALSE (processor->needsDefaultPreset);
}
} // namespace
