/*
 * Sets up the page's web view for WebView2. dataFolder names the per-process folder,
 * buildWebView2Options puts it into the engine options, and withWebView2 adds those options and
 * the WebView2 back end to the given browser options.
 */
#include "WebView2Setup.h"

juce::File WebView2Setup::dataFolder (const juce::String& temporaryFolder, juce::uint32 processId)
{
    if (temporaryFolder.isEmpty() || ! juce::File::isAbsolutePath (temporaryFolder))
        return {};

    // A temporary folder T and process 4242 give T/SELMO_WebView2/4242.
    return juce::File (temporaryFolder).getChildFile (kFolderName).getChildFile (juce::String (processId));
}

juce::WebBrowserComponent::Options::WinWebView2 WebView2Setup::buildWebView2Options (const WindowsPlatform& platform)
{
    return juce::WebBrowserComponent::Options::WinWebView2 {}.withUserDataFolder (
        dataFolder (platform.temporaryFolder(), platform.currentProcessId()));
}

juce::WebBrowserComponent::Options WebView2Setup::withWebView2 (const juce::WebBrowserComponent::Options& options,
                                                                const WindowsPlatform& platform)
{
    return options.withBackend (juce::WebBrowserComponent::Options::Backend::webview2)
        .withWinWebView2Options (buildWebView2Options (platform));
}
