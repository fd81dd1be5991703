// The editor's preset steps and the preset functions of its native bridge, on
// a real editor in a temporary home folder.

#include "NativeCall.h"
#include "editor/PluginEditor.h"
#include "editor/SelmoPlugin.h"
#include "processor/PluginProcessor.h"
#include "support/FakeFileChooser.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// Each test runs in a temporary home folder, so the presets folder and factory presets are written
// there and not in the user's real home.
class PresetEditor : public ::testing::Test
{
protected:
    // The editor goes first: it was made by this processor, and so it is torn down while the
    // processor still exists.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    /** Opens an editor on the processor, as the host does; export and import get a fake dialog. */
    void openEditor()
    {
        // A createEditor result that is not a SelmoEditor becomes nullptr here and fails the test
        // at once.
        editor.reset (dynamic_cast<SelmoEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        auto fake = std::make_unique<selmo::test::FakeFileChooser>();
        // The preset manager owns the fake; this raw pointer stays valid only while this editor
        // lives.
        chooser = fake.get();
        editor->getPresetManager().setFileChooser (std::move (fake));
        // The bridge functions are rebuilt for each editor, so calls after a reopen reach the
        // newest one.
        functions = NativeBridge::functionsFor (*editor, nullptr);
    }

    void setSpin (float spin)
    {
        auto* parameter = processor->apvts.getParameter ("spin");
        // The parameter takes a normalised value, so the real spin is mapped into 0 to 1 first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (spin));
    }

    // The raw value is the real spin, not the normalised one, so it compares directly with the
    // numbers passed to setSpin.
    float spin() const { return processor->apvts.getRawParameterValue ("spin")->load(); }

    juce::File presetsFolder() const { return home.folder.getChildFile (".config/Delka/SELMO/Presets"); }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        // A non-factory entry gets " (user)", so a user preset "Mine" lists as "Mine (user)" and a
        // factory one keeps its bare name; a result that is not an array gives an empty list.
        const auto list = call (functions, "getPresetList", {}).result;
        if (auto* entries = list.getArray())
            for (const auto& e : *entries)
                names.add (e["name"].toString() + (static_cast<bool> (e["factory"]) ? "" : " (user)"));
        return names;
    }

    selmo::test::TemporaryHome home;
    std::unique_ptr<SelmoProcessor> processor = std::make_unique<SelmoPlugin>();
    std::unique_ptr<SelmoEditor> editor;
    std::vector<NativeBridge::Function> functions;
    selmo::test::FakeFileChooser* chooser = nullptr;
};
} // namespace

TEST_F (PresetEditor, AFreshInstanceGetsTheFactoryFolderAndKickOffOnce)
{
    // Spin is set before the first open, so a spin of 60 afterwards shows that opening the editor
    // loaded Kick-Off over it.
    setSpin (-10.0f);
    openEditor();

    EXPECT_EQ (presetsFolder().getChildFile ("Factory").findChildFiles (juce::File::findFiles, false, "*.xml").size(),
               66);
    EXPECT_EQ (spin(), 60.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "Kick-Off");
    EXPECT_EQ (listedNames().size(), 66);

    setSpin (-10.0f);
    openEditor(); // closing and reopening never loads it again
    EXPECT_EQ (spin(), -10.0f);
}

TEST_F (PresetEditor, AnInstanceTheHostRestoredKeepsItsState)
{
    setSpin (-10.0f);
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    openEditor();
    EXPECT_EQ (spin(), -10.0f);
}

TEST_F (PresetEditor, SaveLoadDeleteThroughTheBridge)
{
    openEditor();
    setSpin (-42.0f);
    EXPECT_TRUE (static_cast<bool> (call (functions, "savePreset", { "Mine" }).result["ok"]));
    EXPECT_TRUE (presetsFolder().getChildFile ("Mine.xml").existsAsFile());
    EXPECT_TRUE (listedNames().contains ("Mine (user)"));
    EXPECT_EQ (call (functions, "getCurrentPreset", {}).result, juce::var ("Mine"));

    EXPECT_TRUE (static_cast<bool> (call (functions, "loadPreset", { "Kick-Off" }).result["ok"]));
    EXPECT_EQ (spin(), 60.0f);
    EXPECT_TRUE (static_cast<bool> (call (functions, "loadPreset", { "Mine" }).result["ok"]));
    EXPECT_EQ (spin(), -42.0f);

    // A refusal says so and why; the page keeps the name it showed.
    const auto refused = call (functions, "savePreset", { "Kick-Off" }).result;
    // Saving under a factory name is refused with a message that names it, and the current preset
    // stays "Mine".
    EXPECT_FALSE (static_cast<bool> (refused["ok"]));
    EXPECT_TRUE (refused["message"].toString().contains ("Kick-Off"));
    EXPECT_EQ (call (functions, "getCurrentPreset", {}).result, juce::var ("Mine"));

    EXPECT_TRUE (static_cast<bool> (call (functions, "deletePreset", { "Mine" }).result["ok"]));
    // The second delete fails because the file is already gone; the current name stays "Mine" even
    // after its file is deleted.
    EXPECT_FALSE (static_cast<bool> (call (functions, "deletePreset", { "Mine" }).result["ok"]));
    EXPECT_FALSE (presetsFolder().getChildFile ("Mine.xml").exists());
    EXPECT_EQ (call (functions, "getCurrentPreset", {}).result, juce::var ("Mine"));
}

TEST_F (PresetEditor, NamesFromThePageStayInsideThePresetsFolder)
{
    openEditor();
    const auto outside = presetsFolder().getSiblingFile ("Escape.xml");
    // Each name tries to leave the presets folder by a parent step, a subfolder, an absolute path
    // or a home shorthand; neither save nor delete may write or remove anything outside it.
    for (const auto* name : { "../Escape", "Factory/Kick-Off", "/tmp/Escape", "~/Escape" })
    {
        call (functions, "savePreset", { name });
        call (functions, "deletePreset", { name });
    }
    EXPECT_FALSE (outside.exists());
    EXPECT_FALSE (home.folder.getChildFile ("Escape.xml").exists());
    EXPECT_TRUE (presetsFolder().getChildFile ("Factory/Kick-Off.xml").existsAsFile());
    // The search is not recursive, so the Factory subfolder is not counted and any stray file
    // saved directly into the presets folder would show here.
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
}

TEST_F (PresetEditor, ExportAndImportCompleteAtOnceAndFinishWhenTheDialogCloses)
{
    openEditor();
    setSpin (-25.0f);
    // One completion means the call returned at once; the fake only records the answer callback,
    // and the test plays the dialog by calling it with a file.
    EXPECT_EQ (call (functions, "exportPreset", {}).completions, 1);
    ASSERT_EQ (chooser->exportAnswers.size(), 1u);
    const auto target = home.folder.getChildFile ("Exported.xml");
    chooser->exportAnswers[0](target);
    ASSERT_TRUE (target.existsAsFile());

    setSpin (30.0f);
    EXPECT_EQ (call (functions, "importPreset", {}).completions, 1);
    ASSERT_EQ (chooser->importAnswers.size(), 1u);
    chooser->importAnswers[0](target);
    // The import reads back the file the export wrote, so spin returns from 30 to -25.
    EXPECT_EQ (spin(), -25.0f);
}

TEST_F (PresetEditor, AfterTheEditorIsGoneThePresetFunctionsDoNothing)
{
    openEditor();
    // The functions outlive the editor: each call still completes exactly once, with a void result
    // and no file written.
    editor.reset();

    const auto list = call (functions, "getPresetList", {});
    EXPECT_EQ (list.completions, 1);
    EXPECT_TRUE (list.result.isVoid());
    EXPECT_EQ (call (functions, "savePreset", { "Late" }).completions, 1);
    EXPECT_EQ (call (functions, "exportPreset", {}).completions, 1);
    EXPECT_EQ (call (functions, "importPreset", {}).completions, 1);
    EXPECT_FALSE (presetsFolder().getChildFile ("Late.xml").exists());
}
