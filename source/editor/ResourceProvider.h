#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

/** Serves the embedded page and its assets to the editor's web view.

    A request path is matched against the embedded file names, first as a whole
    and then by its last component, so that "assets/Comfortaa.woff2" finds the
    font. It reads only the constant resource table and keeps no state, so the
    web view may call it on any thread. */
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
    static int indexOfFileName (const juce::String& fileName);
};
