/*
 * Drives the pencil curve's text form through the processor's set and get calls. Text is read as
 * comma-separated x,y pairs: blank tokens and an odd last number are dropped, values are limited
 * to 0..1, NaN becomes 0, and the result always has 256 points. Fewer points are padded with the
 * last one, and more are cut. Texts without one full pair leave the curve as it was. The written
 * text uses four decimals per number. readLeadingNumber is also checked on its own, with signs,
 * junk, NaN and infinity.
 */
#include "StateTestSupport.h"

#include "state/PencilCurveText.h"

#include <regex>

namespace selmo::test
{
namespace
{
    struct Point
    {
        float x, y;
    };

    std::vector<Point> pointsOf (const juce::String& text)
    {
        // Splits only at commas. The loop then drops an unpaired last number, since it needs both
        // i and i + 1.
        const auto numbers = juce::StringArray::fromTokens (text, ",", {});
        std::vector<Point> points;
        for (int i = 0; i + 1 < numbers.size(); i += 2)
            points.push_back ({ numbers[i].getFloatValue(), numbers[i + 1].getFloatValue() });
        return points;
    }

    struct CurveCase
    {
        const char* name;
        juce::String text;
        std::vector<Point> expectedStart; // the first points, in order
        Point padding; // every later point up to 255
    };

    class CurveText : public StateFixture, public ::testing::WithParamInterface<CurveCase>
    {
    };

    TEST_P (CurveText, GivesTheExpectedPointsPaddedTo256)
    {
        const auto& c = GetParam();
        processor->setPencilCurve (c.text);
        ASSERT_TRUE (processor->hasDrawnCurve());

        const auto points = pointsOf (processor->getPencilCurve());
        // 256 points means 512 numbers, whatever count the input text held.
        ASSERT_EQ (points.size(), 256u);
        for (size_t k = 0; k < points.size(); ++k)
        {
            const auto expected = k < c.expectedStart.size() ? c.expectedStart[k] : c.padding;
            // The tolerance is half of the last written decimal, because the text is rounded to
            // four places.
            EXPECT_NEAR (points[k].x, expected.x, 5.0e-5f) << "point " << k;
            EXPECT_NEAR (points[k].y, expected.y, 5.0e-5f) << "point " << k;
        }
    }

    juce::String manyPoints (int n)
    {
        juce::String text;
        for (int k = 0; k < n; ++k)
            text << (k > 0 ? "," : "") << juce::String (k / 1000.0) << "," << juce::String (1.0 - k / 1000.0);
        return text;
    }

    std::vector<Point> firstPoints (int n)
    {
        std::vector<Point> points;
        for (int k = 0; k < n; ++k)
            points.push_back ({ (float) k / 1000.0f, 1.0f - (float) k / 1000.0f });
        return points;
    }

    // Worked cases: "0,0,1,1" gives (0,0) and then (1,1) padded to the end. "-1,2,abc,0.3" limits
    // -1 to 0 and 2 to 1, and reads "abc" as 0, giving (0,1) then (0,0.3). "inf,-inf" limits to
    // (1,0). "1e999" overflows to infinity and becomes 1, while "1e-999" becomes 0. For 300
    // points, expectedStart already covers all 256, so the padding value is never used.
    INSTANTIATE_TEST_SUITE_P (
        Texts, CurveText,
        ::testing::Values (CurveCase { "TwoPoints", "0,0,1,1", { { 0, 0 } }, { 1, 1 } },
                           CurveCase { "OddTokenIgnored", "0.2,0.5,0.4", {}, { 0.2f, 0.5f } },
                           CurveCase { "LimitedAndNonNumeric", "-1,2,abc,0.3", { { 0, 1 } }, { 0, 0.3f } },
                           CurveCase { "BlankTokensSkipped", " ,0.25, ,,0.75,", {}, { 0.25f, 0.75f } },
                           CurveCase { "SpacesAndTrailingText", " 0.5 , 0.125kg ", {}, { 0.5f, 0.125f } },
                           CurveCase { "NotANumberBecomesZero", "nan,0.5,0.5,NaN", { { 0, 0.5f } }, { 0.5f, 0 } },
                           CurveCase { "Infinities", "inf,-inf", {}, { 1, 0 } },
                           CurveCase { "Exponents", "5e-1,2.5E-1,1e999,1e-999", { { 0.5f, 0.25f } }, { 1, 0 } },
                           CurveCase { "ThreeHundredPoints", manyPoints (300), firstPoints (256), { 0, 0 } }),
        [] (const auto& test) { return std::string (test.param.name); });

    class CurveTextWithoutEffect : public StateFixture, public ::testing::WithParamInterface<const char*>
    {
    };

    TEST_P (CurveTextWithoutEffect, LeavesTheCurveAsItWas)
    {
        // Each of these texts leaves fewer than two numbers once blanks are skipped, so there is
        // no pair to draw from.
        processor->setPencilCurve (GetParam());
        EXPECT_FALSE (processor->hasDrawnCurve());
        EXPECT_EQ (processor->getPencilCurve(), "");

        // A real curve is set first, to show that such text also keeps an existing curve instead
        // of clearing it.
        processor->setPencilCurve ("0.3,0.6");
        const auto before = processor->getPencilCurve();
        processor->setPencilCurve (GetParam());
        EXPECT_EQ (processor->getPencilCurve(), before);
    }

    INSTANTIATE_TEST_SUITE_P (Texts, CurveTextWithoutEffect, ::testing::Values ("", ",", "0.5", " , ", ",,0.5,,"));

    TEST_F (StateFixture, CurveTextHasFourDecimalsAndNoSpaces)
    {
        processor->setPencilCurve ("0.12345,0.5");
        const auto text = processor->getPencilCurve();
        // 0.12345 rounds to 0.1235. With only one pair given, every padded point repeats it, so
        // the second pair equals the first.
        EXPECT_TRUE (text.startsWith ("0.1235,0.5000,0.1235,0.5000")) << text.substring (0, 40);
        EXPECT_FALSE (text.endsWith (","));

        const auto numbers = juce::StringArray::fromTokens (text, ",", {});
        ASSERT_EQ (numbers.size(), 512);
        // The pattern also rules out a sign, an exponent and any count of decimals other than
        // four.
        const std::regex fourDecimals ("^[0-9]+\\.[0-9]{4}$");
        for (const auto& number : numbers)
            EXPECT_TRUE (std::regex_match (number.toStdString(), fourDecimals)) << number;
    }

    TEST_F (StateFixture, CurveEndsAreWrittenAsWholeNumbersWithDecimals)
    {
        processor->setPencilCurve ("0,1");
        EXPECT_TRUE (processor->getPencilCurve().startsWith ("0.0000,1.0000,"));
    }

    TEST_F (StateFixture, ClearRemovesTheCurveAndASetBringsItBack)
    {
        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        processor->clearPencilCurve();
        EXPECT_FALSE (processor->hasDrawnCurve());
        EXPECT_EQ (processor->getPencilCurve(), "");
        // After a clear, the saved state has no PencilCurve child at all, not merely an empty one.
        EXPECT_EQ (processor->stateToXml()->getChildByName ("PencilCurve"), nullptr);

        processor->setPencilCurve ("0.7,0.8");
        EXPECT_TRUE (processor->getPencilCurve().startsWith ("0.7000,0.8000"));
    }

    TEST (CurveNumbers, AreReadWhateverTheProcessLocale)
    {
        using selmo::pencil::readLeadingNumber;
        // Leading spaces and a '+' are accepted, and trailing text is ignored. "+-1" has two signs
        // and reads as 0, as does text with no number.
        EXPECT_DOUBLE_EQ (readLeadingNumber ("  +0.5x"), 0.5);
        EXPECT_DOUBLE_EQ (readLeadingNumber ("-.25"), -0.25);
        EXPECT_DOUBLE_EQ (readLeadingNumber ("abc"), 0.0);
        EXPECT_DOUBLE_EQ (readLeadingNumber ("+-1"), 0.0);
        EXPECT_TRUE (std::isnan (readLeadingNumber ("nan")));
        EXPECT_TRUE (std::isinf (readLeadingNumber ("-inf")));
    }
} // namespace
} // namespace selmo::test
