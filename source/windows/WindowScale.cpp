#include "WindowScale.h"

#include <algorithm>
#include <cmath>

namespace
{
// Explicit rather than std::nearbyint, whose result follows whatever
// rounding mode the host left set on the thread.
double roundHalfToEven (double value) noexcept
{
    const auto lower = std::floor (value);
    const auto fraction = value - lower;

    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1.0;

    const bool lowerIsEven = std::abs (std::fmod (lower, 2.0)) < 0.5; // fmod of a whole number: 0 or ±1
    return lowerIsEven ? lower : lower + 1.0;
}
} // namespace

float WindowScale::forDpi (unsigned int dpi) noexcept
{
    return std::max (static_cast<float> (dpi) / static_cast<float> (WindowsPlatform::kUnscaledDpi), 1.0f);
}

float WindowScale::forEditor (juce::AudioProcessor::WrapperType wrapper, const WindowsPlatform& platform)
{
    if (wrapper != juce::AudioProcessor::wrapperType_AAX)
        return 1.0f;

    return forDpi (platform.systemDpi());
}

int WindowScale::scaled (int pixels, float scale) noexcept
{
    const float product = static_cast<float> (pixels) * scale;
    return static_cast<int> (roundHalfToEven (static_cast<double> (product)));
}
