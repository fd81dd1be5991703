#pragma once

#include <juce_core/juce_core.h>

/** One editor's use of the process's WebView2 data folder. The folder is
    shared by every editor of the process (see WebView2Setup::dataFolder) and
    grows with WebView2's profile data; it is removed when the last editor of
    the process that used it closes, so that no folder of an ended process
    stays behind in the temporary folder. The "SELMO_WebView2" folder above it
    goes too once it is empty. Files that WebView2 still holds are left for the
    next time. An empty File (other systems, or no usable temporary folder)
    makes this do nothing. Message thread only; declared before the web view,
    so it is released after the web view is gone. */
class WebView2DataFolderUse
{
public:
    explicit WebView2DataFolderUse (juce::File dataFolder);
    ~WebView2DataFolderUse();

    WebView2DataFolderUse (const WebView2DataFolderUse&) = delete;
    WebView2DataFolderUse& operator= (const WebView2DataFolderUse&) = delete;

private:
    const juce::File folder;
};
