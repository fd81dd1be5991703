#include "UrlLauncher.h"

#include <gtest/gtest.h>

namespace
{
/** Stands in for the system launcher and records what reaches it. */
struct FakeLauncher
{
    juce::StringArray launched;
    bool succeeds = true;

    UrlLauncher::Launch launch()
    {
        return [this] (const juce::String& url)
        {
            launched.add (url);
            return succeeds;
        };
    }
};

struct UrlCase
{
    const char* url;
    bool accepted;
};

void PrintTo (const UrlCase& c, std::ostream* os) { *os << juce::String (c.url).replace ("\n", "\\n").toStdString(); }

class UrlForms : public ::testing::TestWithParam<UrlCase>
{
};
} // namespace

TEST_P (UrlForms, OnlyAcceptedAddressesReachTheLauncher)
{
    FakeLauncher fake;
    const juce::String url = juce::CharPointer_UTF8 (GetParam().url);

    EXPECT_EQ (UrlLauncher::open (url, fake.launch()), GetParam().accepted);

    if (GetParam().accepted)
        EXPECT_EQ (fake.launched, juce::StringArray { url });
    else
        EXPECT_TRUE (fake.launched.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Addresses, UrlForms,
    ::testing::Values (
        UrlCase { "https://example.org/selmo", true }, UrlCase { "HTTPS://EXAMPLE.ORG/", true },
        UrlCase { "mailto:support@example.org", true },
        UrlCase { "MailTo:support@example.org?subject=SELMO%201.0.1", true },
        UrlCase { "https://example.org/a?b=1&c=(2);d='e'#f", true }, UrlCase { "http://example.org/", false },
        UrlCase { "file:///etc/passwd", false }, UrlCase { "javascript:alert(1)", false },
        UrlCase { "/relative/path", false }, UrlCase { "", false }, UrlCase { " https://example.org/", false },
        UrlCase { "https://example.org/ --help", false }, UrlCase { "https://example.org/\n--version", false },
        UrlCase { "https://example.org/\ttab", false }, UrlCase { "https://example.org/\x7f", false },
        UrlCase { "https://example.org/\"$(touch /tmp/x)\"", false }, UrlCase { "https://example.org/`id`", false },
        UrlCase { "https://example.org/a\\b", false }, UrlCase { "https://example.org/<tag>", false },
        UrlCase { "https://ex\xc3\xa4mple.org/", false }, UrlCase { "https://example.org/\xc2\xa0", false }));

TEST (UrlLauncher, LauncherFailureIsReportedToTheCallerOnly)
{
    FakeLauncher fake;
    fake.succeeds = false;
    EXPECT_FALSE (UrlLauncher::open ("https://example.org/", fake.launch()));
    EXPECT_EQ (fake.launched.size(), 1);
}

TEST (UrlLauncher, MissingLauncherRefusesQuietly)
{
    EXPECT_FALSE (UrlLauncher::open ("https://example.org/", nullptr));
}
