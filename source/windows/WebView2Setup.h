#pragma once

#include "WindowsPlatform.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** How the Windows builds set up the page's web view: the WebView2 engine,
    with a user-data folder of its own for each process under the temporary
    folder, so that two hosts running at once never share (and lock) one
    engine profile. Message thread only. */
class WebView2Setup
{
public:
    /** The per-process data folder: temporaryFolder/SELMO_WebView2/<processId>.
        An empty or relative temporary folder gives an empty File, which
        leaves the choice to the framework's own default: a relative folder
        would land wherever the host's working directory happens to be. */
    static juce::File dataFolder (const juce::String& temporaryFolder, juce::uint32 processId);

    /** The WebView2 options: the data folder above, everything else left at
        the framework's defaults. */
    static juce::WebBrowserComponent::Options::WinWebView2 buildWebView2Options (const WindowsPlatform& platform);

    /** options with the WebView2 back end and buildWebView2Options added. */
    static juce::WebBrowserComponent::Options withWebView2 (const juce::WebBrowserComponent::Options& options,
                                                            const WindowsPlatform& platform);

    /** The origin the resource provider's answers are readable from under
        WebView2 (sent as their cross-origin header). Any origin may read them:
        they are the constant embedded page, fonts and logo, nothing private. */
    static constexpr const char* kAllowedOrigin = "*";

    static constexpr const char* kFolderName = "SELMO_WebView2";
};
