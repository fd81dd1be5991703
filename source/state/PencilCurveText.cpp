#include "PencilCurveText.h"

#include <charconv>
#include <cmath>

namespace selmo::pencil
{
namespace
{
    constexpr int kReservedTextBytes = 4096; // 512 numbers of six characters and their commas fit

    float limitToUnit (double value)
    {
        // A curve never holds not-a-number: the engine would treat it as 0 anyway,
        // and the page and the state must not see it.
        if (std::isnan (value))
            return 0.0f;
        return (float) juce::jlimit (0.0, 1.0, value);
    }

    // An out-of-range number is either tiny (a negative exponent) or huge.
    bool isUnderflow (const char* begin, const char* end)
    {
        for (const char* c = begin; c + 1 < end; ++c)
            if ((*c == 'e' || *c == 'E') && c[1] == '-')
                return true;
        return false;
    }
} // namespace

double readLeadingNumber (const juce::String& token)
{
    const auto utf8 = token.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    while (p < end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *p))
        ++p;

    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    // from_chars ignores the locale, so a host that switched the process to a
    // comma decimal separator still reads the page's dots.
    double value = 0.0;
    if (p < end && *p != '+' && *p != '-')
    {
        const auto result = std::from_chars (p, end, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range)
            value = isUnderflow (p, result.ptr) ? 0.0 : HUGE_VAL;
        else if (result.ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}

bool parseCurveText (const juce::String& text, float* x, float* y)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", {});
    tokens.removeEmptyStrings (true);
    if (tokens.size() < 2)
        return false;

    const int n = juce::jmin (tokens.size() / 2, kPoints);
    for (int k = 0; k < n; ++k)
    {
        x[k] = limitToUnit (readLeadingNumber (tokens[2 * k]));
        y[k] = limitToUnit (readLeadingNumber (tokens[2 * k + 1]));
    }
    for (int k = n; k < kPoints; ++k)
    {
        x[k] = x[n - 1];
        y[k] = y[n - 1];
    }
    return true;
}

juce::String formatCurveText (const float* x, const float* y)
{
    juce::String text;
    text.preallocateBytes (kReservedTextBytes);
    for (int k = 0; k < kPoints; ++k)
    {
        if (k > 0)
            text << ',';
        text << juce::String (x[k], 4) << ',' << juce::String (y[k], 4);
    }
    return text;
}
} // namespace selmo::pencil
