#include "PageWebView.h"

bool PageWebView::isOwnPage (const juce::String& url)
{
    // The root ends with "/", so a longer host name that merely begins like
    // it ("juce.backend.example") is not under it.
    const auto& root = getResourceProviderRoot();
    jassert (root.endsWithChar ('/'));
    if (! url.startsWith (root))
        return false;

    // The other files under the root are the page's resources: shown as the
    // page, an unknown path leaves an empty document and a script shows as
    // text, until the editor is opened again.
    const auto path = url.substring (root.length()).initialSectionNotContaining ("?#");
    return path.isEmpty() || path == "index.html";
}

bool PageWebView::pageAboutToLoad (const juce::String& newURL) { return isOwnPage (newURL); }

bool PageWebView::pageLoadHadNetworkError (const juce::String&) { return false; }
