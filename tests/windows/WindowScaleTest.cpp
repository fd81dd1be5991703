/*
 * Checks how editor windows are scaled. forDpi turns a system DPI into DPI over 96, never below 1.
 * scaled multiplies a pixel size by that factor and rounds to nearest, with ties going to even.
 * forEditor asks the platform for the DPI only under AAX and returns 1 for every other wrapper.
 * EditorWindow combines these with NativeBridge's width and panel heights to check whole window
 * sizes for each wrapper and DPI.
 */
#include "windows/WindowScale.h"
#include "FakeWindowsPlatform.h"
#include "editor/NativeBridge.h"

#include <gtest/gtest.h>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;
using selmo::test::FakeWindowsPlatform;

// A system DPI and the factor forDpi must return for it.
struct DpiCase
{
    unsigned int dpi;
    float scale;
};

void PrintTo (const DpiCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }

class ScaleForDpi : public ::testing::TestWithParam<DpiCase>
{
};

// A pixel count, a factor, and the rounded product scaled must return.
struct RoundingCase
{
    int pixels;
    float scale;
    int expected;
};

void PrintTo (const RoundingCase& c, std::ostream* os) { *os << c.pixels << " x " << c.scale; }

class ScaledPixels : public ::testing::TestWithParam<RoundingCase>
{
};

/** One editor: wrapper and system DPI, and the window it gets with the
    advanced panel closed, open, and open with 120 extra pixels. */
struct WindowCase
{
    const char* name;
    Wrapper wrapper;
    unsigned int dpi;
    int width, closedHeight, openHeight, openWithExtraHeight;
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.name; }

class EditorWindow : public ::testing::TestWithParam<WindowCase>
{
protected:
    // Scales width and height separately, so each dimension is rounded on its own; the height
    // comes from advOpenHeight for the given panel arguments.
    static juce::Point<int> windowFor (float scale, const juce::Array<juce::var>& advOpenArgs)
    {
        return { WindowScale::scaled (NativeBridge::kWidth, scale),
                 WindowScale::scaled (NativeBridge::advOpenHeight (advOpenArgs), scale) };
    }
};
} // namespace

TEST_P (ScaleForDpi, IsDpiOver96NeverBelowOne)
{
    EXPECT_FLOAT_EQ (WindowScale::forDpi (GetParam().dpi), GetParam().scale);
}

// DPI values of 0 and 72 clamp up to 1; 100 dpi gives about 1.0417, which shows the factor is not
// snapped to quarter steps.
INSTANTIATE_TEST_SUITE_P (SystemDpi, ScaleForDpi,
                          ::testing::Values (DpiCase { 0, 1.0f }, DpiCase { 72, 1.0f }, DpiCase { 96, 1.0f },
                                             DpiCase { 100, 100.0f / 96.0f }, DpiCase { 120, 1.25f },
                                             DpiCase { 144, 1.5f }, DpiCase { 168, 1.75f }, DpiCase { 192, 2.0f },
                                             DpiCase { 216, 2.25f }, DpiCase { 480, 5.0f }));

TEST_P (ScaledPixels, RoundsToNearestWithHalvesToEven)
{
    EXPECT_EQ (WindowScale::scaled (GetParam().pixels, GetParam().scale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Products, ScaledPixels,
                          ::testing::Values (RoundingCase { 770, 1.25f, 962 }, // 962.5: down to the even neighbour
                                             RoundingCase { 770, 1.75f, 1348 }, // 1347.5: up to the even neighbour
                                             RoundingCase { 890, 1.25f, 1112 }, // 1112.5
                                             RoundingCase { 770, 2.25f, 1732 }, // 1732.5
                                             RoundingCase { 1, 0.5f, 0 }, RoundingCase { 3, 0.5f, 2 },
                                             RoundingCase { 541, 1.25f, 676 }, // 676.25
                                             RoundingCase { 543, 1.25f, 679 }, // 678.75
                                             RoundingCase { 860, 100.0f / 96.0f, 896 }, // 895.83
                                             RoundingCase { 540, 1.0f, 540 }));

TEST_P (EditorWindow, ScalesOnlyUnderAax)
{
    const auto& c = GetParam();
    FakeWindowsPlatform platform;
    platform.dpi = c.dpi;

    const auto scale = WindowScale::forEditor (c.wrapper, platform);

    // An empty argument list and { false } both give the closed height, { true } gives the open
    // height, and { true, 120 } adds 120 unscaled pixels before scaling.
    EXPECT_EQ (windowFor (scale, {}), juce::Point<int> (c.width, c.closedHeight));
    EXPECT_EQ (windowFor (scale, { true }), juce::Point<int> (c.width, c.openHeight));
    EXPECT_EQ (windowFor (scale, { true, 120 }), juce::Point<int> (c.width, c.openWithExtraHeight));
    EXPECT_EQ (windowFor (scale, { false }), juce::Point<int> (c.width, c.closedHeight));
}

// Unscaled, the window is 860 wide and 540, 770 or 890 high; VST3 and standalone keep these sizes
// at any DPI. AAX at 120 dpi scales by 1.25: 860 to 1075, 540 to 675, 770 to 962.5 then 962, and
// 890 to 1112.5 then 1112. AAX at 72 dpi stays unscaled because the factor never drops below 1.
INSTANTIATE_TEST_SUITE_P (
    Wrappers, EditorWindow,
    ::testing::Values (WindowCase { "vst3At96", Wrapper::wrapperType_VST3, 96, 860, 540, 770, 890 },
                       WindowCase { "vst3At216", Wrapper::wrapperType_VST3, 216, 860, 540, 770, 890 },
                       WindowCase { "standaloneAt192", Wrapper::wrapperType_Standalone, 192, 860, 540, 770, 890 },
                       WindowCase { "aaxAt72", Wrapper::wrapperType_AAX, 72, 860, 540, 770, 890 },
                       WindowCase { "aaxAt96", Wrapper::wrapperType_AAX, 96, 860, 540, 770, 890 },
                       WindowCase { "aaxAt120", Wrapper::wrapperType_AAX, 120, 1075, 675, 962, 1112 },
                       WindowCase { "aaxAt144", Wrapper::wrapperType_AAX, 144, 1290, 810, 1155, 1335 },
                       WindowCase { "aaxAt168", Wrapper::wrapperType_AAX, 168, 1505, 945, 1348, 1558 },
                       WindowCase { "aaxAt192", Wrapper::wrapperType_AAX, 192, 1720, 1080, 1540, 1780 },
                       WindowCase { "aaxAt216", Wrapper::wrapperType_AAX, 216, 1935, 1215, 1732, 2002 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The fake counts DPI queries, so VST3 must return 1 without asking, and AAX must ask exactly
// once.
TEST (WindowScaleForEditor, AsksTheDpiOnlyUnderAax)
{
    FakeWindowsPlatform platform;
    platform.dpi = 192;

    EXPECT_FLOAT_EQ (WindowScale::forEditor (Wrapper::wrapperType_VST3, platform), 1.0f);
    EXPECT_EQ (platform.dpiQueries, 0);

    EXPECT_FLOAT_EQ (WindowScale::forEditor (Wrapper::wrapperType_AAX, platform), 2.0f);
    EXPECT_EQ (platform.dpiQueries, 1);
}
