// The export and import dialog belongs to the chooser that opened it (the
// editor's preset manager): it closes with it, and no answer comes afterwards.
// Needs a display: the framework's own dialog opens as a window.

#include "presets/PresetFileChooser.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int kStepTimeoutMs = 10000;

template <typename Condition>
bool runUntil (Condition condition, int timeoutMs = kStepTimeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

int windowsOnScreen() { return juce::Desktop::getInstance().getNumComponents(); }
} // namespace

TEST (PresetDialog, ClosesWithTheChooserThatOpenedItAndNeverAnswersAfterwards)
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

        ASSERT_TRUE (runUntil ([&] { return windowsOnScreen() > before; })) << "no dialog opened";
        chooser.reset();
        EXPECT_EQ (windowsOnScreen(), before) << (exporting ? "export" : "import") << " dialog outlived its chooser";

        // Whatever is left of it gets the chance to complete: it must not.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (*answered, 0);
        EXPECT_EQ (windowsOnScreen(), before);
    }
}
