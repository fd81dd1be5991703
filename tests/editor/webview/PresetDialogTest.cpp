// The export and import dialog belongs to the chooser that opened it (the
// editor's preset manager): it closes with it, and no answer comes afterwards.
// Needs a display: the framework's own dialog opens as a window.

#include "PageScript.h"
#include "editor/SelmoPlugin.h"
#include "presets/PresetFileChooser.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace
{

int windowsOnScreen() { return juce::Desktop::getInstance().getNumComponents(); }

/** The dialogs open over the editor's window, as they do in a host. (On a
    display without a window manager, a framework window that is the
    program's first trips an X error in the framework's window code until a
    web view has run; the editor's window is always the first in a host.) */
class PresetDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    void TearDown() override { editor.reset(); }

    SelmoPlugin processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The first component of type T in any window on screen, or nullptr. */
template <typename T>
T* findOnScreen()
{
    std::function<T*(juce::Component&)> search = [&] (juce::Component& c) -> T*
    {
        if (auto* found = dynamic_cast<T*> (&c))
            return found;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    for (int i = 0; i < windowsOnScreen(); ++i)
        if (auto* found = search (*juce::Desktop::getInstance().getComponent (i)))
            return found;
    return nullptr;
}

/** Types name into the open save dialog, in folder, and presses its Save button. */
void saveAs (const juce::File& folder, const juce::String& name)
{
    ASSERT_TRUE (waitFor ([] { return findOnScreen<juce::FileBrowserComponent>() != nullptr; }));
    auto* browser = findOnScreen<juce::FileBrowserComponent>();
    browser->setRoot (folder);
    browser->setFileName (name);
    juce::TextButton* save = nullptr;
    std::function<void (juce::Component&)> findSave = [&] (juce::Component& c)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText() == "Save")
            save = button;
        for (auto* child : c.getChildren())
            findSave (*child);
    };
    for (int i = 0; i < windowsOnScreen(); ++i)
        findSave (*juce::Desktop::getInstance().getComponent (i));
    ASSERT_NE (save, nullptr);
    save->triggerClick();
}
} // namespace

TEST_F (PresetDialog, ClosesWithTheChooserThatOpenedItAndNeverAnswersAfterwards)
{
    for (const bool exporting : { false, true })
    {
        const auto before = windowsOnScreen();
        auto answered = std::make_shared<int> (0);
        auto chooser = std::make_unique<selmo::presets::SystemPresetFileChooser>();
        const auto answer = [answered] (const juce::File&) { ++*answered; };
        if (exporting)
            chooser->chooseExportTarget (answer);
        else
            chooser->chooseImportSource (answer);

        ASSERT_TRUE (waitFor ([&] { return windowsOnScreen() > before; })) << "no dialog opened";
        chooser.reset();
        EXPECT_EQ (windowsOnScreen(), before) << (exporting ? "export" : "import") << " dialog outlived its chooser";

        // Whatever is left of it gets the chance to complete: it must not.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (*answered, 0);
        EXPECT_EQ (windowsOnScreen(), before);
    }
}

// The overwrite question is about the file the export writes: "Groove" typed
// while Groove.xml exists is asked about, and only "Replace" overwrites.
TEST_F (PresetDialog, ExportAsksAboutTheFileItWillWrite)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("selmo-export-" + juce::Uuid().toString());
    folder.createDirectory();
    folder.getChildFile ("Groove.xml").replaceWithText ("<SELMO/>");

    struct Case
    {
        const char* typed;
        const char* button; // nullptr: no question expected
        const char* answer; // "" for a cancelled export
    };
    for (const auto& c : { Case { "Groove", "Replace", "Groove.xml" }, Case { "Groove", "Cancel", "" },
                           Case { "Groove.xml", "Replace", "Groove.xml" }, Case { "Fresh", nullptr, "Fresh.xml" } })
    {
        SCOPED_TRACE (juce::String (c.typed) + " / " + (c.button != nullptr ? c.button : "no question"));
        std::optional<juce::File> answered;
        selmo::presets::SystemPresetFileChooser chooser;
        chooser.chooseExportTarget ([&] (const juce::File& f) { answered = f; });
        saveAs (folder, c.typed);

        if (c.button != nullptr)
        {
            ASSERT_TRUE (waitFor ([] { return findOnScreen<juce::AlertWindow>() != nullptr; })) << "no question";
            auto* question = findOnScreen<juce::AlertWindow>();
            // Only Groove.xml exists, not "Groove": a question proves it is about the written file.
            EXPECT_FALSE (answered.has_value()) << "answered before the question";
            question->triggerButtonClick (c.button);
        }
        ASSERT_TRUE (waitFor ([&] { return answered.has_value(); }));
        EXPECT_EQ (*answered, juce::String (c.answer).isEmpty() ? juce::File() : folder.getChildFile (c.answer));
    }
    folder.deleteRecursively();
}
