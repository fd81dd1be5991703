/*
 * Tests that a data-folder use deletes a process's browser data folder once the last use of it
 * ends. The folder stays while any use built on it is alive. Once the folder is gone, the parent
 * shared by all processes goes too, but only when nothing else is left in it. A default File means
 * there is no folder, and ending that use leaves everything in place.
 */
#include "windows/WebView2DataFolderUse.h"
#include "windows/WebView2Setup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class WebView2DataFolder : public ::testing::Test
{
protected:
    void TearDown() override { temporary.deleteRecursively(); }

    /** A process's data folder with something in it, as WebView2 leaves it. */
    juce::File madeFolder (juce::uint32 processId) const
    {
        const auto folder = WebView2Setup::dataFolder (temporary.getFullPathName(), processId);
        folder.getChildFile ("EBWebView/Default").createDirectory();
        folder.getChildFile ("EBWebView/Default/Preferences").replaceWithText ("{}");
        return folder;
    }

    // Each test gets a unique folder under the system temporary folder, removed in TearDown
    // whatever the test left.
    const juce::File temporary = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("selmo-webview2-" + juce::Uuid().toString());
};
} // namespace

TEST_F (WebView2DataFolder, GoesWhenTheLastEditorOfTheProcessCloses)
{
    // Both processes' folders share one parent, so the parent must survive while the other folder
    // remains.
    const auto ours = madeFolder (4242);
    const auto otherProcess = madeFolder (4243);

    auto first = std::make_unique<WebView2DataFolderUse> (ours);
    auto second = std::make_unique<WebView2DataFolderUse> (ours);
    first.reset();
    EXPECT_TRUE (ours.isDirectory()) << "removed while another editor still uses it";

    second.reset();
    EXPECT_FALSE (ours.exists());
    EXPECT_TRUE (otherProcess.getChildFile ("EBWebView/Default/Preferences").existsAsFile());
    EXPECT_TRUE (ours.getParentDirectory().isDirectory()) << "another process's folder is still in it";

    // A later editor of the same process starts afresh and cleans up again,
    // this time with the shared folder, which is now empty.
    otherProcess.deleteRecursively();
    const auto again = madeFolder (4242);
    // A single use that ends at once removes its folder, and the now-empty parent with it.
    std::make_unique<WebView2DataFolderUse> (again).reset();
    EXPECT_FALSE (again.getParentDirectory().exists());
}

TEST_F (WebView2DataFolder, NoFolderMeansNothingIsTouched)
{
    const auto ours = madeFolder (4242);
    std::make_unique<WebView2DataFolderUse> (juce::File()).reset();
    EXPECT_TRUE (ours.getChildFile ("EBWebView/Default/Preferences").existsAsFile());
}
