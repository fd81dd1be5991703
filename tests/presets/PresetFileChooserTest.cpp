#include "presets/PresetFileChooser.h"

#include <gtest/gtest.h>

// The overwrite question must be about the file an export writes: a name
// typed without its extension ("Groove") still writes Groove.xml.
TEST (ExportFile, IsTheChosenNameWithTheXmlExtension)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    for (const auto& c : { Case { "Groove", "Groove.xml" }, Case { "Groove.xml", "Groove.xml" },
                           Case { "Groove.txt", "Groove.xml" }, Case { "Groove.", "Groove.xml" } })
        EXPECT_EQ (selmo::presets::exportFileFor (folder.getChildFile (c.chosen)), folder.getChildFile (c.written))
            << c.chosen;

    EXPECT_EQ (selmo::presets::exportFileFor (juce::File()), juce::File()) << "a cancelled dialog stays cancelled";
}
