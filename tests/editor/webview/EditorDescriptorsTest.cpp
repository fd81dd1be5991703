// A host opens and closes the editor many times in one session: each opening
// starts a web view helper process and talks to it through pipes, and every
// one of them must be closed again when the editor goes.

#include "PageScript.h"
#include "editor/PluginEditor.h"
#include "editor/SelmoPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
/** Open file descriptors of this process, as the host's own count would see them. */
int openDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        ++count;
    return count;
}

/** Opens an editor as a host does, waits until its page runs, and closes it again. */
void openAndCloseEditor (SelmoProcessor& processor)
{
    auto editor = showEditorOf (processor);
    ASSERT_NE (editor, nullptr);

    auto* webView = webViewIn (*editor);
    ASSERT_NE (webView, nullptr);

    ASSERT_TRUE (waitForPage (*webView)) << "the page did not load";
}
} // namespace

TEST (EditorDescriptors, OpeningAndClosingTheEditorLeavesNoDescriptorBehind)
{
    constexpr int kOpenings = 20;
    SelmoPlugin processor;

    // The first opening creates what the process keeps for good (the display
    // connection, the framework's own helpers); only what follows must balance.
    openAndCloseEditor (processor);
    const auto baseline = openDescriptorCount();

    for (int i = 0; i < kOpenings; ++i)
    {
        openAndCloseEditor (processor);
        ASSERT_FALSE (HasFatalFailure()) << "opening " << i + 1;
    }

    const auto after = openDescriptorCount();
    RecordProperty ("descriptorsBefore", baseline); // in the XML report (--gtest_output=xml)
    RecordProperty ("descriptorsAfter", after);
    EXPECT_EQ (after, baseline) << "after " << kOpenings << " openings";
}
