/*
 * Tests NativeBridge, which joins the plug-in to its page. It covers the height advOpenHeight
 * works out from the page's arguments, the viz and auto payloads built from the processor's
 * display fields, and the answers of the preset functions. PresetAnswers builds the bridge's
 * function list for a windowless editor while a TemporaryHome is in place. It calls each function
 * by name and captures whatever the completion callback delivers. That way the outcome of each
 * save, load and delete, and the answer given once the editor is gone, can be checked.
 */
#include "editor/NativeBridge.h"
#include "editor/BridgedEditor.h"
#include "editor/SelmoPlugin.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The arguments as the page passes them, and the height advOpenHeight must return.
struct HeightCase
{
    const char* name;
    juce::Array<juce::var> args;
    int height;
};

void PrintTo (const HeightCase& c, std::ostream* os) { *os << c.name; }

class AdvOpenHeight : public ::testing::TestWithParam<HeightCase>
{
};
} // namespace

TEST_P (AdvOpenHeight, FromThePagesArguments)
{
    EXPECT_EQ (NativeBridge::advOpenHeight (GetParam().args), GetParam().height);
}

// Closed, missing or void gives 540 and open gives 770; true, 1 and "true" all count as open. A
// second argument adds to the open height only if positive, whether as a number or as text: 120
// gives 890 and "30" gives 800, while 0, -50, 0.9 and an object add nothing. Arguments past the
// second are ignored, and a huge extra is capped at kMaxExtraHeight.
INSTANTIATE_TEST_SUITE_P (
    Arguments, AdvOpenHeight,
    ::testing::Values (HeightCase { "none", {}, 540 }, HeightCase { "open", { true }, 770 },
                       HeightCase { "closed", { false }, 540 }, HeightCase { "openWithExtra", { true, 120 }, 890 },
                       HeightCase { "openWithZero", { true, 0 }, 770 },
                       HeightCase { "openWithNegative", { true, -50 }, 770 },
                       HeightCase { "openWithFraction", { true, 0.9 }, 770 },
                       HeightCase { "closedWithExtra", { false, 120 }, 540 },
                       HeightCase { "openWithExtraAsText", { true, "30" }, 800 },
                       HeightCase { "openWithSurplus", { true, 10, "x", 99 }, 780 },
                       HeightCase { "openWithHugeExtra", { true, 1.0e12 }, 770 + NativeBridge::kMaxExtraHeight },
                       HeightCase { "openWithObject", { true, juce::var (new juce::DynamicObject()) }, 770 },
                       HeightCase { "openAsNumber", { 1 }, 770 }, HeightCase { "openAsText", { "true" }, 770 },
                       HeightCase { "voidArgument", { juce::var() }, 540 }),
    [] (const ::testing::TestParamInfo<HeightCase>& testCase) { return std::string (testCase.param.name); });

TEST (SelmoPlugin, HostsGetTheEngineWithItsEditor)
{
    SelmoPlugin plugin;
    // The plug-in must report that it has an editor.
    EXPECT_TRUE (plugin.hasEditor());
}

class DisplayEvents : public ::testing::Test
{
protected:
    SelmoProcessor processor;
};

TEST_F (DisplayEvents, BeforeTheFirstBlockVizCarriesNoPosition)
{
    // Before any block has run, viz is the number -1, not a position.
    const auto viz = NativeBridge::vizPayload (processor);
    ASSERT_TRUE (viz.isDouble());
    EXPECT_EQ (static_cast<double> (viz), -1.0);
}

TEST_F (DisplayEvents, AutoCarriesExactlyFivePropertiesInOrder)
{
    // The names are compared as an ordered list, so both the count and the order of the properties
    // are fixed.
    const auto payload = NativeBridge::autoPayload (processor);
    auto* object = payload.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray names;
    for (const auto& property : object->getProperties())
        names.add (property.name.toString());
    EXPECT_EQ (names, (juce::StringArray { "spin", "loft", "keeper", "saved", "delaySec" }));
}

TEST_F (DisplayEvents, CarryTheDisplayValuesUnscaled)
{
    // Each value is an exact binary fraction, so it converts to double unchanged and EXPECT_EQ can
    // compare exactly.
    processor.uiPosition = 0.375f;
    processor.uiSpin = -42.5f;
    processor.uiLoft = 17.25f;
    processor.uiKeeperPos = 88.0f;
    // A keeper-active value of 0 reads as not saved; 3 below reads as saved.
    processor.uiKeeperActive = 0;
    processor.uiSaveTime = 0.3125f;

    EXPECT_EQ (static_cast<double> (NativeBridge::vizPayload (processor)), 0.375);
    const auto payload = NativeBridge::autoPayload (processor);
    EXPECT_EQ (static_cast<double> (payload["spin"]), -42.5);
    EXPECT_EQ (static_cast<double> (payload["loft"]), 17.25);
    EXPECT_EQ (static_cast<double> (payload["keeper"]), 88.0);
    EXPECT_TRUE (payload["saved"].isBool());
    EXPECT_FALSE (static_cast<bool> (payload["saved"]));
    EXPECT_EQ (static_cast<double> (payload["delaySec"]), 0.3125);

    processor.uiKeeperActive = 3;
    EXPECT_TRUE (static_cast<bool> (NativeBridge::autoPayload (processor)["saved"]));
}

namespace
{
/** The editor as the bridge sees it, without a window: a processor and its preset files. */
class PresetsOnlyEditor final : public BridgedEditor
{
public:
    // Factory presets are installed so that names such as "Kick-Off" exist for the save, load and
    // delete checks.
    explicit PresetsOnlyEditor (SelmoProcessor& p) : processor (p) { presets.installFactoryPresets(); }

    // With no window, resizing and update status do nothing.
    void setScaledSize (int) override {}
    SelmoProcessor& getProcessor() const noexcept override { return processor; }
    selmo::presets::PresetManager& getPresetManager() noexcept override { return presets; }
    juce::var makeUpdateStatusVar() const override { return {}; }
    void pushUpdateStatus() override {}

private:
    SelmoProcessor& processor;
    // Declared after processor, so it is built from an already bound reference.
    selmo::presets::PresetManager presets { processor, selmo::presets::userPresetsLocation(), nullptr, nullptr };
};

class PresetAnswers : public ::testing::Test
{
protected:
    /** Calls a native function by name; the answer it completed with, and how often. */
    std::pair<juce::var, int> call (const char* name, juce::Array<juce::var> args)
    {
        // result starts as a string no function answers with, and completions counts the calls, so
        // a missing or repeated completion shows.
        juce::var result { "unset" };
        int completions = 0;
        // Every function with a matching name is run, and each completion adds to the count.
        for (const auto& f : functions)
            if (f.name == juce::Identifier (name))
                f.callback (args,
                            [&] (juce::var v)
                            {
                                ++completions;
                                result = v;
                            });
        return { result, completions };
    }

    /** Asserts an answer of the form {ok, message}: ok as given, a message exactly on failure. */
    static void expectOutcome (const std::pair<juce::var, int>& answer, bool ok, const juce::String& context)
    {
        // A function must complete exactly once.
        EXPECT_EQ (answer.second, 1) << context;
        const auto& result = answer.first;
        ASSERT_TRUE (result.isObject()) << context << ": " << juce::JSON::toString (result).toStdString();
        EXPECT_TRUE (result["ok"].isBool()) << context;
        EXPECT_EQ (static_cast<bool> (result["ok"]), ok) << context;
        // The message is non-empty exactly when ok is false.
        EXPECT_EQ (result["message"].toString().isNotEmpty(), ! ok) << context;
    }

    // Declared first, so the processor, editor and function list are built while the temporary
    // home is in place and torn down before it.
    selmo::test::TemporaryHome home;
    SelmoProcessor processor;
    // Held by pointer so a test can destroy the editor while the function list lives on.
    std::unique_ptr<PresetsOnlyEditor> editor = std::make_unique<PresetsOnlyEditor> (processor);
    std::vector<NativeBridge::Function> functions = NativeBridge::functionsFor (*editor, nullptr);
};
} // namespace

// The page must learn whether a save, load or delete happened: it changes the name it
// shows only on success and shows the message otherwise.
TEST_F (PresetAnswers, SaveLoadAndDeleteAnswerWithTheirOutcome)
{
    // A factory name, a name with a parent path and a missing name are all refused, and the
    // current preset stays the one last saved.
    expectOutcome (call ("savePreset", { "Mine" }), true, "save Mine");
    expectOutcome (call ("savePreset", { "Kick-Off" }), false, "save under a factory name");
    expectOutcome (call ("savePreset", { "../Escape" }), false, "save outside the folder");
    expectOutcome (call ("savePreset", {}), false, "save without a name");
    EXPECT_EQ (processor.getCurrentPresetName(), "Mine");

    // A file in the user folder whose root is not a saved state, so loading it must fail.
    const auto notAState = selmo::presets::userPresetsLocation().getChildFile ("Notes.xml");
    ASSERT_TRUE (notAState.replaceWithText ("<Patch/>"));
    expectOutcome (call ("loadPreset", { "Notes" }), false, "load a file that is not a state");
    expectOutcome (call ("loadPreset", { "Missing" }), false, "load a missing preset");
    // Failed loads leave the current preset name as it was.
    EXPECT_EQ (processor.getCurrentPresetName(), "Mine");
    expectOutcome (call ("loadPreset", { "Kick-Off" }), true, "load Kick-Off");

    // Deleting twice fails the second time, and factory presets cannot be deleted.
    expectOutcome (call ("deletePreset", { "Mine" }), true, "delete Mine");
    expectOutcome (call ("deletePreset", { "Mine" }), false, "delete it again");
    expectOutcome (call ("deletePreset", { "Kick-Off" }), false, "delete a factory preset");
}

TEST_F (PresetAnswers, OnceTheEditorIsGoneTheAnswerIsEmptyNeverSuccess)
{
    // The editor is destroyed while its functions remain; each must still complete once, with a
    // void answer rather than an outcome object.
    editor.reset();
    for (const auto* name : { "savePreset", "loadPreset", "deletePreset" })
    {
        const auto [result, completions] = call (name, { "Late" });
        EXPECT_EQ (completions, 1) << name;
        EXPECT_TRUE (result.isVoid()) << name;
    }
}
