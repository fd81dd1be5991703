#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

/** Serves the embedded page and its assets to the editor's web view.

    A request path (without its query and its leading slash) is matched
    exactly against the embedded files' paths under the page's root, such as
    "assets/Comfortaa.woff2". It reads only the constant resource tables and
    keeps no state, so the web view may call it on any thread. */
class ResourceProvider
{
public:
    /** The bytes and content type for a request path, or nothing when no
        embedded file matches or the matching entry holds no data. */
    static std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& path);

    /** The resource table's name for a request path, or an empty string. */
    static juce::String resourceNameFor (const juce::String& path);

    /** The content type for a file name by its ending, ignoring case. */
    static juce::String mimeTypeFor (const juce::String& fileName);

private:
    static juce::String normalisedPath (const juce::String& path);
    static int indexOfPath (const juce::String& path);
};
