/*
 * Checks the preset name rules against a fixed folder path: for each case the name check must give
 * the expected answer, and building a file from the name must succeed exactly when it does. A
 * built file must lie directly in the folder, be named the name plus ".xml", and give back the
 * same name when read.
 */
#include "presets/PresetName.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
    const char* label;
    const char* name;
    bool safe;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.label; }

class PresetNames : public ::testing::TestWithParam<NameCase>
{
};

const juce::File kFolder ("/srv/selmo-test/Presets");
} // namespace

TEST_P (PresetNames, AreConfinedToTheirFolder)
{
    // The text is read as UTF-8 so the accented bytes of the unicode case become one character.
    const auto name = juce::String (juce::CharPointer_UTF8 (GetParam().name));
    EXPECT_EQ (selmo::presets::isSafePresetName (name), GetParam().safe);

    const auto file = selmo::presets::presetFileIn (kFolder, name);
    ASSERT_EQ (file.has_value(), GetParam().safe);
    if (file.has_value())
    {
        EXPECT_EQ (file->getParentDirectory(), kFolder);
        EXPECT_EQ (file->getFileName(), name + ".xml");
        EXPECT_EQ (selmo::presets::presetNameOf (*file), name);
    }
}

// Markup, a trailing dot and inner dots are allowed; the name is only confined to the folder here,
// not escaped. A leading dot, any separator, a colon or a control character makes a name unsafe.
INSTANTIATE_TEST_SUITE_P (
    Names, PresetNames,
    ::testing::Values (NameCase { "plain", "Groove", true }, NameCase { "apostrophe", "Keeper's Save", true },
                       NameCase { "ampersand", "Chop & Change", true }, NameCase { "hyphen", "808 Dive-Bomb", true },
                       NameCase { "innerDots", "Mix v1.2 final", true }, NameCase { "trailingDot", "Slow.", true },
                       NameCase { "unicode", "Caf\xc3\xa9 Bleu", true },
                       NameCase { "markup", "<img src=x onerror=alert(1)>", true }, NameCase { "empty", "", false },
                       NameCase { "dot", ".", false }, NameCase { "dotDot", "..", false },
                       NameCase { "parentPrefix", "../Escape", false },
                       NameCase { "deepParent", "../../../../tmp/x", false },
                       NameCase { "absolute", "/etc/passwd", false }, NameCase { "tilde", "~/notes", false },
                       NameCase { "tildeOnly", "~", false }, NameCase { "factorySubfolder", "Factory/Kick-Off", false },
                       NameCase { "backslash", "..\\Escape", false }, NameCase { "colon", "C:Escape", false },
                       NameCase { "newline", "Two\nLines", false }, NameCase { "tab", "Tab\tbed", false },
                       NameCase { "delete", "Del\x7f", false }, NameCase { "hidden", ".hidden", false },
                       NameCase { "trailingSeparator", "Folder/", false }),
    [] (const ::testing::TestParamInfo<NameCase>& testCase) { return std::string (testCase.param.label); });
