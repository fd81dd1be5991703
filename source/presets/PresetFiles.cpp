#include "PresetFiles.h"

#include "FileSystem.h"
#include "state/StateXml.h"

namespace selmo::presets
{
namespace
{
    /** The file a preset write replaces: the target, or the file a link there
        leads to (replacing the link itself would leave the user's file, in a
        synced folder say, with its old content for ever). */
    juce::Result findFileToReplace (const juce::File& target, juce::File& fileToReplace)
    {
        fileToReplace = target;
        if (target.isSymbolicLink())
        {
            fileToReplace = filesystem::resolvedLink (target);
            if (fileToReplace == juce::File())
                return juce::Result::fail ("the file is a link that leads nowhere");
        }

        switch (filesystem::kindOf (fileToReplace))
        {
            case filesystem::EntryKind::missing:
                return juce::Result::ok();
            case filesystem::EntryKind::regularFile:
                break;
            case filesystem::EntryKind::folder:
            case filesystem::EntryKind::other:
                return juce::Result::fail ("that name is taken by something that is not a file");
        }

        // Someone made it read-only to keep it as it is.
        if (! filesystem::isWritable (fileToReplace))
            return juce::Result::fail ("the file is read-only");

        return juce::Result::ok();
    }
} // namespace

juce::Result writePresetFile (const juce::XmlElement& state, const juce::File& target,
                              const TemporaryFileWriter& writer)
{
    juce::File fileToReplace;
    if (const auto found = findFileToReplace (target, fileToReplace); found.failed())
        return found;

    juce::MemoryOutputStream text;
    // The default text format: declaration, empty line, indented element, CR LF.
    state.writeTo (text, juce::XmlElement::TextFormat());
    return replaceFileContents (fileToReplace, text.getData(), text.getDataSize(), writer);
}

bool isOversizedPresetFile (const juce::File& file) { return file.getSize() > kMaxPresetFileBytes; }

bool isRegularPresetFile (const juce::File& file)
{
    return filesystem::kindOf (file) == filesystem::EntryKind::regularFile;
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (! isRegularPresetFile (file) || isOversizedPresetFile (file))
        return nullptr;

    // Bounded even if the file grows between the size check and the read.
    const auto bytes = filesystem::readRegularFile (file, (size_t) kMaxPresetFileBytes);
    if (! bytes.has_value())
        return nullptr;

    // The stream's own reading of text: byte order marks and UTF-16 as before.
    juce::MemoryInputStream text (*bytes, false);
    return selmo::state::parseStateText (text.readEntireStreamAsString());
}

bool isStateElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (selmo::state::kStateTag);
}
} // namespace selmo::presets
