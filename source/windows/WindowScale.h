#pragma once

#include "WindowsPlatform.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The editor's window scale on Windows. The AAX wrapper shows the window at
    its pixel size whatever the display scale, so under AAX the window grows
    with the system DPI; the VST3 wrapper already follows the host's scale
    factor through the framework, so there the size stays as it is.
    Message thread only. */
class WindowScale
{
public:
    /** The scale for a system DPI: DPI / 96 in single precision, never below 1
        and with no upper bound. */
    static float forDpi (unsigned int dpi) noexcept;

    /** The scale an editor under wrapper gets: forDpi of the system DPI under
        AAX, 1 under every other wrapper. The DPI is only asked under AAX. */
    static float forEditor (juce::AudioProcessor::WrapperType wrapper, const WindowsPlatform& platform);

    /** pixels × scale as a single-precision product, rounded to the nearest
        integer with exact halves going to the even neighbour. */
    static int scaled (int pixels, float scale) noexcept;
};
