/*
 * Checks that nestsDeeperThan counts only open elements, skipping self-closed tags, comments,
 * CDATA, declarations and quoted attribute values, and treating malformed start tags as too deep.
 * It also checks that parseStateText accepts text nested exactly kMaxStateNesting levels and
 * refuses one more. Finally it checks that a host chunk nested 50000 levels leaves the processor's
 * state untouched. The nested helper builds the deep texts and the parameterised suites supply the
 * cases.
 */
#include "StateTestSupport.h"

#include "state/XmlNesting.h"

namespace selmo::test
{
namespace
{
    using selmo::state::nestsDeeperThan;

    // Writes depth start tags, then as many end tags when closed; for example, nested ("x", 2,
    // true) gives "<x><x></x></x>".
    juce::String nested (const juce::String& tag, int depth, bool closed)
    {
        juce::String text;
        // One level takes 2 * length + 5 bytes for both tags ("<x></x>" is 7), so this reserves
        // one spare byte per level and the 50000-level texts are built without regrowing.
        text.preallocateBytes ((size_t) depth * (size_t) (2 * tag.length() + 6));
        for (int i = 0; i < depth; ++i)
            text << "<" << tag << ">";
        if (closed)
            for (int i = 0; i < depth; ++i)
                text << "</" << tag << ">";
        return text;
    }

    struct NestingCase
    {
        const char* text;
        // The expected result of nestsDeeperThan (text, 2): true once a third element is open at
        // the same time.
        bool deeperThanTwo;
    };

    // Lets GoogleTest name a failing case by its text.
    void PrintTo (const NestingCase& c, std::ostream* os) { *os << c.text; }

    class Nesting : public ::testing::TestWithParam<NestingCase>
    {
    };

    TEST_P (Nesting, CountsOpenElementsOnly)
    {
        // "<a><b><c/></b></a>" peaks at two open elements because c closes itself, while
        // "<a><b><c></c></b></a>" reaches three.
        EXPECT_EQ (nestsDeeperThan (GetParam().text, 2), GetParam().deeperThanTwo);
    }

    INSTANTIATE_TEST_SUITE_P (
        Texts, Nesting,
        ::testing::Values (NestingCase { "<a><b/><b/></a>", false }, NestingCase { "<a><b><c/></b></a>", false },
                           NestingCase { "<a><b><c></c></b></a>", true }, NestingCase { "<a><b><c>", true },
                           NestingCase { "<a></a><b></b><c></c><d></d>", false },
                           NestingCase { "<?xml version=\"1.0\"?><a><b>text</b></a>", false },
                           NestingCase { "<a><!-- <b><c><d> --></a>", false },
                           NestingCase { "<a><![CDATA[<b><c><d>]]></a>", false },
                           NestingCase { "<a x=\"/>\"><b y='>'><c/></b></a>", false },
                           NestingCase { "<a x=\"/>\"><b><c x='/>'>", true },
                           NestingCase { "<a><b>1 &lt; 2 <c>", true }, NestingCase { "", false },
                           NestingCase { "not xml", false },
                           // Start tags that are not well formed are refused as too deep.
                           NestingCase { "<a x=\"1><b><c><d>", true }, NestingCase { "<a x=\"1\"y\"><b/></a>", true },
                           NestingCase { "<a x=1><b/></a>", true }, NestingCase { "<a x=\"<b>\"/>", true },
                           NestingCase { "<a x = '1' y=\"2\" ><b /></a>", false }));

    TEST (Nesting, ARealStateIsFarFromTheBound)
    {
        SelmoProcessor processor;
        processor.setPencilCurve ("0.1,0.2,0.3,0.4");
        const auto text = processor.stateToXml()->toString();
        // The state the processor writes stays within two levels.
        EXPECT_FALSE (nestsDeeperThan (text, 2));
        EXPECT_NE (selmo::state::parseStateText (text), nullptr);
    }

    TEST (Nesting, StateTextIsParsedUpToTheBoundAndRefusedBeyond)
    {
        constexpr int kBound = selmo::state::kMaxStateNesting;
        // Exactly kBound levels still parse, and one level more yields nullptr.
        EXPECT_NE (selmo::state::parseStateText (nested ("SelmoState", kBound, true)), nullptr);
        EXPECT_EQ (selmo::state::parseStateText (nested ("SelmoState", kBound + 1, true)), nullptr);
    }

    struct DeepText
    {
        const char* tag;
        bool closed;
    };

    class DeepHostState : public StateFixture, public ::testing::WithParamInterface<DeepText>
    {
    };

    // The framework's reader recurses once per level and would exhaust the stack.
    TEST_P (DeepHostState, IsRefusedAndChangesNothing)
    {
        constexpr int kDepth = 50000; // levels
        // These values differ from the defaults, so a refused chunk that reset the processor would
        // still show as a change.
        setParam ("spin", -30.0f);
        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        const auto before = stateText();

        const auto chunk = chunkOfText (nested (GetParam().tag, kDepth, GetParam().closed));
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

        // The state must read back unchanged, whether the deep text is closed or not and whatever
        // its tag.
        EXPECT_EQ (stateText(), before);
    }

    // The lambda gives the cases readable names, such as "SelmoStateClosed" and "xUnclosed".
    INSTANTIATE_TEST_SUITE_P (Chunks, DeepHostState,
                              ::testing::Values (DeepText { "SelmoState", true }, DeepText { "SelmoState", false },
                                                 DeepText { "x", true }, DeepText { "x", false }),
                              [] (const auto& test)
                              { return std::string (test.param.tag) + (test.param.closed ? "Closed" : "Unclosed"); });
} // namespace
} // namespace selmo::test
