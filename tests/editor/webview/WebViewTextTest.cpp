// Text between the plug-in and the page, both ways, through the real web view
// and its helper process: every message to and from the helper is UTF-8, and
// one cut or misread byte loses the whole message.

#include "PageScript.h"
#include "editor/ResourceProvider.h"
#include "support/StrictUtf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
/** Texts that take two, three and four bytes a character in UTF-8. */
struct Sample
{
    const char* what;
    const char* utf8;
};

const std::vector<Sample> kSamples {
    { "Latin with accents", "Café Night — naïve façade, Ærø, ŁÓDŹ" },
    { "Japanese", "夜のドラム、ひらがなとカタカナ" },
    { "Korean", "밤의 드럼 한글" },
    { "Chinese", "夜晚的鼓声，简体與繁體" },
    { "an emoji outside the 16-bit plane", "kick 🥁 ball ⚽ 🎛️" },
    { "all of them at once", "é 夜 밤 鼓 🥁 — ☃" },
};

/** The text as the page's script literal: JSON, all on one line. */
juce::String scriptLiteral (const juce::String& text) { return juce::JSON::toString (text, true); }

/** The text's code points as decimal numbers joined by commas: plain ASCII,
    so that a comparison cannot pass on text that both sides misread alike. */
juce::String codePointsOf (const juce::String& text)
{
    juce::StringArray codePoints;
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        codePoints.add (juce::String ((juce::int64) c.getAndAdvance()));
    return codePoints.joinIntoString (",");
}

/** A page expression for the code points of the page's string expression, as codePointsOf gives them. */
juce::String pageCodePointsOf (const juce::String& expression)
{
    return "[..." + expression + "].map((c) => c.codePointAt(0)).join()";
}

/** A page that loads the framework's front-end script, so that the page calls
    native functions exactly as the plug-in's own page does. */
constexpr const char* kPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                              "<script type=\"module\">"
                              "import * as Juce from './index.js';"
                              "window.Juce = Juce;"
                              "window.__events = [];"
                              "window.__JUCE__.backend.addEventListener('text', (t) => window.__events.push(t));"
                              "window.__ready = true;"
                              "</script></body></html>";

std::optional<juce::WebBrowserComponent::Resource> testPageResource (const juce::String& path)
{
    if (path != "/" && path != "/index.html")
        return ResourceProvider::getResource (path); // the framework's scripts, as the plug-in embeds them

    const auto* bytes = reinterpret_cast<const std::byte*> (kPage);
    return juce::WebBrowserComponent::Resource { { bytes, bytes + std::strlen (kPage) }, "text/html" };
}

/** A web view on its own window with one native function, "echo", that
    answers with its first argument and keeps every argument it was given. */
class WebViewText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        webView = std::make_unique<juce::WebBrowserComponent> (
            juce::WebBrowserComponent::Options {}
                .withNativeIntegrationEnabled()
                .withResourceProvider (testPageResource)
                .withNativeFunction ("echo",
                                     [this] (const juce::Array<juce::var>& args,
                                             juce::WebBrowserComponent::NativeFunctionCompletion complete)
                                     {
                                         received.add (args.isEmpty() ? juce::var() : args[0]);
                                         complete (args.isEmpty() ? juce::var() : args[0]);
                                     }));
        window.addAndMakeVisible (*webView);
        webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
        window.setSize (320, 200);
        webView->setBounds (window.getLocalBounds());
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        ASSERT_TRUE (waitFor ([this] { return evaluate ("window.__ready === true") == juce::var (true); }))
            << "the test page did not load";
    }

    // The web view goes before its window, as it does with the editor: a
    // window destroyed under it makes its helper process fail.
    void TearDown() override
    {
        webView = nullptr;
        window.removeFromDesktop();
    }

    juce::var evaluate (const juce::String& script)
    {
        const auto outcome = evaluateIn (*webView, script);
        lastError = outcome.error;
        return outcome.value;
    }

    /** Calls "echo" from the page with a script expression and waits until the
        page has its answer; false if the call never settles. */
    bool echoFromThePage (const juce::String& argumentExpression)
    {
        evaluate ("window.__sent = " + argumentExpression
                  + "; window.__answered = false;"
                    "Juce.getNativeFunction('echo')(window.__sent)"
                    ".then((a) => { window.__answer = a; window.__answered = true; }); true");
        return waitFor ([this] { return evaluate ("window.__answered") == juce::var (true); });
    }

    juce::Component window;
    std::unique_ptr<juce::WebBrowserComponent> webView;
    juce::Array<juce::var> received;
    juce::String lastError;
};
} // namespace

TEST_F (WebViewText, ANativeCallCarriesItsArgumentAndAnswerExactly)
{
    for (const auto& sample : kSamples)
    {
        const auto text = juce::String::fromUTF8 (sample.utf8);
        received.clear();

        ASSERT_TRUE (echoFromThePage (scriptLiteral (text))) << "a call with " << sample.what << " never settled";
        ASSERT_EQ (received.size(), 1) << sample.what;
        EXPECT_EQ (received[0].toString(), text) << "the plug-in's argument, " << sample.what;
        EXPECT_EQ (evaluate (pageCodePointsOf ("window.__answer")), juce::var (codePointsOf (text)))
            << "the page's answer, " << sample.what;
    }
}

TEST_F (WebViewText, ANativeCallWithU0000InAnArgumentSettles)
{
    // A framework string ends at its first U+0000, so the character itself
    // cannot reach a native function; the replacement character U+FFFD stands
    // in for it and everything around it arrives as it was sent.
    struct Case
    {
        const char* pageLiteral;
        const char* expectedUtf8;
    };
    const Case cases[] {
        { "'before\\u0000after'", "before\xef\xbf\xbd"
                                  "after" },
        { "'\\u0000'", "\xef\xbf\xbd" },
        { "'\\u0000\\u0000 é 夜 🥁'", "\xef\xbf\xbd\xef\xbf\xbd é 夜 🥁" },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::String::fromUTF8 (c.expectedUtf8);
        received.clear();

        ASSERT_TRUE (echoFromThePage (juce::String::fromUTF8 (c.pageLiteral)))
            << "the call with " << c.pageLiteral << " never settled";
        ASSERT_EQ (received.size(), 1);
        EXPECT_EQ (received[0].toString(), expected) << c.pageLiteral;
        EXPECT_EQ (evaluate (pageCodePointsOf ("window.__answer")), juce::var (codePointsOf (expected)))
            << c.pageLiteral;
    }
}

TEST_F (WebViewText, EventsScriptsAndResultsCarryTextExactly)
{
    for (const auto& sample : kSamples)
    {
        const auto text = juce::String::fromUTF8 (sample.utf8);

        // Plug-in to page: an event, and a script that holds the text itself.
        evaluate ("window.__events = []; true");
        webView->emitEventIfBrowserIsVisible ("text", text);
        ASSERT_TRUE (waitFor ([this] { return evaluate ("window.__events.length") == juce::var (1); }))
            << "the event with " << sample.what << " never arrived";
        EXPECT_EQ (evaluate (pageCodePointsOf ("window.__events[0]")), juce::var (codePointsOf (text)))
            << "the event, " << sample.what;
        EXPECT_EQ (evaluate (pageCodePointsOf (scriptLiteral (text))), juce::var (codePointsOf (text)))
            << "the script, " << sample.what;

        // Page to plug-in: a script's result, built in the page from code points.
        EXPECT_EQ (evaluate ("String.fromCodePoint(" + codePointsOf (text) + ")"), juce::var (text))
            << "the result, " << sample.what << " " << lastError;
    }
}

TEST_F (WebViewText, TextThatIsNoUnicodeReachesThePageAsReplacementCharacters)
{
    // Code points a String can hold but that are no characters (from a file
    // name's bytes or a character reference): the message still arrives, each
    // of them as U+FFFD, with everything around them as it was.
    const auto text = selmo::test::stringOfCodePoints ({ 'a', 0xd800, 'b', 0xdc00, 0x110000, 0xe9 });
    const auto expected = selmo::test::stringOfCodePoints ({ 'a', 0xfffd, 'b', 0xfffd, 0xfffd, 0xe9 });

    evaluate ("window.__events = []; true");
    webView->emitEventIfBrowserIsVisible ("text", text);
    ASSERT_TRUE (waitFor ([this] { return evaluate ("window.__events.length") == juce::var (1); }))
        << "the event never arrived";
    EXPECT_EQ (evaluate (pageCodePointsOf ("window.__events[0]")), juce::var (codePointsOf (expected)));
}

TEST_F (WebViewText, ANativeCallWithHalfASurrogatePairSettles)
{
    // JSON.stringify writes a lone surrogate as an escape ("\ud83e" for half
    // of an emoji); the call arrives with U+FFFD in its place.
    using selmo::test::stringOfCodePoints;
    struct Case
    {
        const char* pageLiteral;
        juce::String expected;
    };
    const Case cases[] {
        { "'\\ud800'", stringOfCodePoints ({ 0xfffd }) },
        { "'kick \\ud83e'", stringOfCodePoints ({ 'k', 'i', 'c', 'k', ' ', 0xfffd }) },
        { "'\\udc00\\ud83e\\udd41'", stringOfCodePoints ({ 0xfffd, 0x1f941 }) },
        { "'\\ud83e'.repeat(2) + '\\u00e9'", stringOfCodePoints ({ 0xfffd, 0xfffd, 0xe9 }) },
    };

    for (const auto& c : cases)
    {
        received.clear();

        ASSERT_TRUE (echoFromThePage (c.pageLiteral)) << "the call with " << c.pageLiteral << " never settled";
        ASSERT_EQ (received.size(), 1);
        EXPECT_EQ (codePointsOf (received[0].toString()), codePointsOf (c.expected)) << c.pageLiteral;
        EXPECT_EQ (evaluate (pageCodePointsOf ("window.__answer")), juce::var (codePointsOf (c.expected)))
            << c.pageLiteral;
    }
}
