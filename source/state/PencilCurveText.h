#pragma once

#include <juce_core/juce_core.h>

namespace selmo::pencil
{
/** Number of points of a drawn curve. */
inline constexpr int kPoints = 256;

/** Reads the page's curve text: comma-separated numbers, x then y of each point.
    Empty and blank tokens are skipped and an odd last token is ignored; each
    token is read as the decimal number it starts with (0 when it starts with none).
    Fills x and y with the first 256 points limited to [0, 1], not-a-number as 0,
    and repeats the last point when there are fewer. Returns false, leaving x and
    y untouched, when fewer than two usable tokens remain. */
bool parseCurveText (const juce::String& text, float* x, float* y);

/** Reads one token as the decimal number it starts with, whatever the C locale;
    "nan" and "inf" read as themselves, a token without a number as 0. */
double readLeadingNumber (const juce::String& token);

/** Writes 256 points as x0,y0,x1,y1,... with four decimals each. */
juce::String formatCurveText (const float* x, const float* y);
} // namespace selmo::pencil
