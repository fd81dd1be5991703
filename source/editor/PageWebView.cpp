#include "PageWebView.h"

bool PageWebView::isOwnPage (const juce::String& url)
{
    // The root ends with "/", so a longer host name that merely begins like
    // it ("juce.backend.example") is not under it.
    const auto& root = getResourceProviderRoot();
    jassert (root.endsWithChar ('/'));
    return url.startsWith (root);
}

bool PageWebView::pageAboutToLoad (const juce::String& newURL) { return isOwnPage (newURL); }

bool PageWebView::pageLoadHadNetworkError (const juce::String&) { return false; }
