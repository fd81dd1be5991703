// Preset files whose text or name is not valid Unicode: a character reference
// to no character in the category, or a file name whose bytes are not UTF-8.
// The list the page gets must stay valid UTF-8 with every other preset in it:
// one such file once emptied the whole preset menu.

#include "PresetTestSupport.h"
#include "presets/PresetList.h"
#include "support/StrictUtf8.h"

#include <fstream>
#include <string>

namespace selmo::test
{
namespace
{
    class PresetListText : public PresetFixture
    {
    protected:
        void SetUp() override
        {
            PresetFixture::SetUp();
            manager->installFactoryPresets();
        }

        /** Writes a user preset file under a name given as raw bytes, as a
            file system holds it (such a name cannot be made through String). */
        void writeFileNamedByBytes (const std::string& nameBytes, const char* content) const
        {
            const auto path = presetsFolder().getFullPathName().toStdString() + "/" + nameBytes + ".xml";
            std::ofstream (path, std::ios::binary) << content;
        }

        /** The list as the page gets it: JSON text. */
        juce::String listAsPageText() const { return juce::JSON::toString (manager->getPresetList(), true); }
    };

    constexpr const char* kReplacementUtf8 = "\xef\xbf\xbd";

    struct BadCategory
    {
        const char* reference;
        const char* expectedUtf8;
    };
} // namespace

TEST_F (PresetListText, AReferenceToNoCharacterReadsAsTheReplacementCharacter)
{
    const BadCategory cases[] {
        { "&#xD800;", kReplacementUtf8 },
        { "&#xDC00;", kReplacementUtf8 },
        { "&#xdbff;x", "\xef\xbf\xbdx" },
        { "&#55296;", kReplacementUtf8 },
        { "&#x110000;", kReplacementUtf8 },
        { "&#xFFFFFFFF;", kReplacementUtf8 },
        { "&#1114112;", kReplacementUtf8 },
        { "&#999999999999;", kReplacementUtf8 },
        { "Pad &#x1F941;", "Pad \xf0\x9f\xa5\x81" }, // a real character stays
    };

    const auto file = presetsFolder().getChildFile ("Odd.xml");
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (juce::String ("<SelmoState Category=\"") + c.reference + "\"/>"));
        const auto category = presets::presetListEntry (file, "User", false)["category"].toString();
        EXPECT_EQ (category, juce::String::fromUTF8 (c.expectedUtf8)) << c.reference;
        EXPECT_TRUE (isStrictUtf8 (category)) << c.reference;
    }
}

TEST_F (PresetListText, OneBadFileNeverHidesTheOthers)
{
    for (const auto* reference : { "&#xD800;", "&#xDC00;", "&#x110000;" })
    {
        const auto name = juce::String ("Odd ") + juce::String (reference).removeCharacters ("&#;");
        ASSERT_TRUE (presetsFolder()
                         .getChildFile (name + ".xml")
                         .replaceWithText (juce::String ("<SelmoState Category=\"") + reference + "\"/>"));
    }
    writeFileNamedByBytes ("\xed\xa0\x80", "<SelmoState Category=\"Bass\"/>");
    writeFileNamedByBytes ("Lead \xed\xb0\x80 half", "<SelmoState/>");
    ASSERT_TRUE (presetsFolder().getChildFile ("Good.xml").replaceWithText ("<SelmoState Category=\"Bass\"/>"));

    const auto text = listAsPageText();
    ASSERT_TRUE (isStrictUtf8 (text)) << "the page would drop the whole list";
    juce::var list;
    ASSERT_TRUE (juce::JSON::parse (text, list).wasOk());
    const auto rows = describe (list);

    EXPECT_EQ (rows.size(), 66 + 4) << rows.joinIntoString ("\n"); // all but the two badly named files
    EXPECT_TRUE (rows.contains ("Kick-Off|Featured|f"));
    EXPECT_TRUE (rows.contains ("Good|Bass|u"));
    for (const auto* name : { "Odd xD800", "Odd xDC00", "Odd x110000" })
        EXPECT_TRUE (rows.contains (juce::String (name) + "|" + juce::String::fromUTF8 (kReplacementUtf8) + "|u"))
            << name;

    // A name that is not valid text could never be loaded by what the page gets
    // for it, so such a file is left out, as other unloadable names are.
    for (const auto& row : rows)
        EXPECT_FALSE (
            row.upToFirstOccurrenceOf ("|", false, false).contains (juce::String::fromUTF8 (kReplacementUtf8)))
            << row;
}
} // namespace selmo::test
