#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The editor's web view, kept on the product's own page: it goes only to
    the page's own address, so a dropped file, a link or a script can never
    replace the interface with something else (another file under the resource
    root included). What the page loads is no navigation and is not checked
    here. Message thread only. */
class PageWebView final : public juce::WebBrowserComponent
{
public:
    using juce::WebBrowserComponent::WebBrowserComponent;

    /** True for the page's own address: the resource root, or the root and
        "index.html", with any query or fragment. */
    static bool isOwnPage (const juce::String& url);

    /** Allows only isOwnPage addresses. */
    bool pageAboutToLoad (const juce::String& newURL) override;

    /** Shows no error page in place of the interface (it would be refused anyway). */
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
};
