/*
 * Runs only off Windows, where the system platform answers with POSIX equivalents: the unscaled
 * DPI, getpid as the process id, and an existing absolute temporary directory.
 */
#include "windows/WindowsPlatform.h"
#include "windows/WebView2Setup.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <unistd.h>

// Outside Windows the platform answers with the local equivalents.
TEST (WindowsPlatformOnPosix, AnswersWithTheLocalEquivalents)
{
    const auto& platform = WindowsPlatform::system();

    EXPECT_EQ (platform.systemDpi(), WindowsPlatform::kUnscaledDpi);
    EXPECT_EQ (platform.currentProcessId(), static_cast<juce::uint32> (getpid()));

    const auto temporaryFolder = platform.temporaryFolder();
    // ASSERT stops the test here, so the directory check never runs on a relative path.
    ASSERT_TRUE (juce::File::isAbsolutePath (temporaryFolder)) << temporaryFolder;
    EXPECT_TRUE (juce::File (temporaryFolder).isDirectory()) << temporaryFolder;
}

TEST (WindowsPlatformOnPosix, DataFolderOfThisProcess)
{
    const auto& platform = WindowsPlatform::system();
    const auto folder = WebView2Setup::buildWebView2Options (platform).getUserDataFolder();

    EXPECT_EQ (folder.getFileName(), juce::String (static_cast<juce::uint32> (getpid())));
    // The grandparent is the temporary folder, because SELMO_WebView2 sits between it and the
    // folder named by the process id.
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(), juce::File (platform.temporaryFolder()));
}
#endif
