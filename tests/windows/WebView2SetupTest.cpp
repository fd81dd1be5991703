/*
 * Checks that the WebView2 setup puts each process's browser data in a folder named by its process
 * id, under SELMO_WebView2 in the temporary folder. It also checks that an empty or relative
 * temporary folder gives an empty path instead. The parameterised cases call dataFolder directly.
 * The other tests go through buildWebView2Options and withWebView2, using a FakeWindowsPlatform
 * whose tempFolder and processId fields set the answers the setup reads.
 */
#include "windows/WebView2Setup.h"
#include "FakeWindowsPlatform.h"

#include <gtest/gtest.h>

namespace
{
using selmo::test::FakeWindowsPlatform;
using Options = juce::WebBrowserComponent::Options;

// One row of the table: a test name, the temporary folder as the platform would report it, a
// process id, and the full path expected back.
struct FolderCase
{
    const char* name;
    const char* temporaryFolder;
    juce::uint32 processId;
    const char* expected; // "" for the framework's own default
};

// Makes gtest print a row by its name instead of its raw bytes when a case fails.
void PrintTo (const FolderCase& c, std::ostream* os) { *os << c.name; }

class DataFolder : public ::testing::TestWithParam<FolderCase>
{
};
} // namespace

TEST_P (DataFolder, OnePerProcessUnderTheTemporaryFolder)
{
    const auto& c = GetParam();
    const auto folder = WebView2Setup::dataFolder (c.temporaryFolder, c.processId);

    EXPECT_EQ (folder.getFullPathName(), juce::String (c.expected));
    // A default File is the fallback result; any other result must be absolute, so this catches a
    // relative temporary folder leaking through as a usable path.
    if (folder != juce::File())
    {
        EXPECT_TRUE (juce::File::isAbsolutePath (folder.getFullPathName()));
    }
}

// The first two rows show that a trailing separator makes no difference, the largest uint32 must
// print unsigned without wrapping, and the last three rows (empty, "tmp/", "./tmp") all fall back
// to an empty path.
INSTANTIATE_TEST_SUITE_P (
    TemporaryFolders, DataFolder,
    ::testing::Values (FolderCase { "trailingSeparator", "/var/tmp/", 4242, "/var/tmp/SELMO_WebView2/4242" },
                       FolderCase { "noTrailingSeparator", "/var/tmp", 4242, "/var/tmp/SELMO_WebView2/4242" },
                       FolderCase { "spaceInPath", "/home/a b/tmp/", 17, "/home/a b/tmp/SELMO_WebView2/17" },
                       FolderCase { "processZero", "/tmp/", 0, "/tmp/SELMO_WebView2/0" },
                       FolderCase { "largestProcessId", "/tmp/", 4294967295u, "/tmp/SELMO_WebView2/4294967295" },
                       FolderCase { "emptyAnswer", "", 4242, "" }, FolderCase { "relativeAnswer", "tmp/", 4242, "" },
                       FolderCase { "dotRelativeAnswer", "./tmp", 4242, "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (WebView2Options, NameTheProcessFolderAndKeepTheOtherDefaults)
{
    FakeWindowsPlatform platform;
    platform.tempFolder = "/var/tmp/";
    platform.processId = 31337;

    const auto options = WebView2Setup::buildWebView2Options (platform);
    // A default-constructed WinWebView2 holds the framework's own values, so every setting except
    // the data folder must match it.
    const Options::WinWebView2 defaults;

    EXPECT_EQ (options.getUserDataFolder(), juce::File ("/var/tmp/SELMO_WebView2/31337"));
    EXPECT_EQ (options.getDLLLocation(), defaults.getDLLLocation());
    EXPECT_EQ (options.getIsStatusBarDisabled(), defaults.getIsStatusBarDisabled());
    EXPECT_EQ (options.getIsBuiltInErrorPageDisabled(), defaults.getIsBuiltInErrorPageDisabled());
    EXPECT_EQ (options.getBackgroundColour(), defaults.getBackgroundColour());
}

TEST (WebView2Options, FailedTemporaryFolderQueryLeavesTheFrameworkDefault)
{
    FakeWindowsPlatform platform;
    platform.tempFolder = {};

    // The framework hands WebView2 no folder at all when this path is empty,
    // and WebView2 then picks its own.
    EXPECT_TRUE (WebView2Setup::buildWebView2Options (platform).getUserDataFolder().getFullPathName().isEmpty());
}

TEST (WebView2Options, TwoProcessesGetTwoFoldersUnderOneParent)
{
    FakeWindowsPlatform first, second;
    // Only the process id differs, so the two folders may differ in their last component alone.
    second.processId = first.processId + 1;

    const auto a = WebView2Setup::buildWebView2Options (first).getUserDataFolder();
    const auto b = WebView2Setup::buildWebView2Options (second).getUserDataFolder();

    EXPECT_NE (a, b);
    EXPECT_EQ (a.getParentDirectory(), b.getParentDirectory());
    EXPECT_EQ (a.getParentDirectory().getFileName(), "SELMO_WebView2");
}

TEST (WebView2Options, AddedToTheWebViewOptionsWithTheWebView2Backend)
{
    FakeWindowsPlatform platform;
    // Settings made before the call must survive it, showing that withWebView2 adds to the given
    // options rather than starting from fresh ones.
    const auto before = Options {}.withNativeIntegrationEnabled().withUserAgent ("kept");

    const auto options = WebView2Setup::withWebView2 (before, platform);

    EXPECT_EQ (options.getBackend(), Options::Backend::webview2);
    // This path comes from the fake's default temporary folder and process id.
    EXPECT_EQ (options.getWinWebView2BackendOptions().getUserDataFolder(), juce::File ("/var/tmp/SELMO_WebView2/4242"));
    EXPECT_TRUE (options.getNativeIntegrationsEnabled());
    EXPECT_EQ (options.getUserAgent(), "kept");
}
