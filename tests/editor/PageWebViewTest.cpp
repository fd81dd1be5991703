/*
 * Checks PageWebView::isOwnPage against a table of addresses. Only the resource provider root
 * itself, or the root plus index.html, counts as the editor's own page, and either may carry a
 * query or fragment. Other files, another case, extra slashes, other schemes and lookalike hosts
 * do not count.
 */
#include "editor/PageWebView.h"

#include <gtest/gtest.h>

namespace
{
struct Address
{
    juce::String url;
    bool own;
};

// Lets gtest print just the address when a case fails, instead of the struct's raw bytes.
void PrintTo (const Address& a, std::ostream* os) { *os << a.url.toStdString(); }

class PageAddresses : public ::testing::TestWithParam<Address>
{
};

// Read once during static initialisation and shared by every case below.
const juce::String root = juce::WebBrowserComponent::getResourceProviderRoot();
} // namespace

TEST_P (PageAddresses, OnlyThePageItselfIsTheEditorsOwnPage)
{
    EXPECT_EQ (PageWebView::isOwnPage (GetParam().url), GetParam().own);
}

// Near the end, the root loses its last character and is then extended, so a check that only
// matched the root as a prefix would wrongly accept these; a leading space and an empty address
// must be refused as well.
INSTANTIATE_TEST_SUITE_P (
    Addresses, PageAddresses,
    ::testing::Values (Address { root, true }, Address { root + "?reload=1", true }, Address { root + "#top", true },
                       Address { root + "index.html", true }, Address { root + "index.html?reload=1#top", true },
                       Address { root + "index.html#a?b", true }, Address { root + "index.js", false },
                       Address { root + "index.js?index.html", false }, Address { root + "no-such-page.html", false },
                       Address { root + "assets/delka-logo.png", false }, Address { root + "index.html/", false },
                       Address { root + "index.htmlx", false }, Address { root + "Index.html", false },
                       Address { root + "/index.html", false }, Address { "file:///tmp/dropped.html", false },
                       Address { "about:blank", false }, Address { "data:text/html,<h1>other</h1>", false },
                       Address { "https://example.org/", false }, Address { "javascript:alert(1)", false },
                       Address { root.dropLastCharacters (1), false },
                       Address { root.dropLastCharacters (1) + ".example.org/", false },
                       Address { root.dropLastCharacters (1) + "@example.org/", false }, Address { " " + root, false },
                       Address { {}, false }));
