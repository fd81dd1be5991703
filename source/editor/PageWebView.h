#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The editor's web view, kept on the product's own page: it goes only to
    addresses under the resource root, so a dropped file, a link or a script
    can never replace the interface with something else. Message thread only. */
class PageWebView final : public juce::WebBrowserComponent
{
public:
    using juce::WebBrowserComponent::WebBrowserComponent;

    /** True for an address under the resource root (the page and what it loads). */
    static bool isOwnPage (const juce::String& url);

    /** Allows only isOwnPage addresses. */
    bool pageAboutToLoad (const juce::String& newURL) override;

    /** Shows no error page in place of the interface (it would be refused anyway). */
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
};
