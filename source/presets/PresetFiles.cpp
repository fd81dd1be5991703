#include "PresetFiles.h"

#include "state/StateXml.h"

namespace selmo::presets
{
bool writePresetFile (const juce::XmlElement& state, const juce::File& target, const TemporaryFileWriter& writer)
{
    juce::MemoryOutputStream text;
    // The default text format: declaration, empty line, indented element, CR LF.
    state.writeTo (text, juce::XmlElement::TextFormat());
    return replaceFileContents (target, text.getData(), text.getDataSize(), writer);
}

bool isOversizedPresetFile (const juce::File& file) { return file.getSize() > kMaxPresetFileBytes; }

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile() || isOversizedPresetFile (file))
        return nullptr;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    // Bounded even if the file grows between the size check and the read.
    juce::MemoryBlock bytes;
    if (in.readIntoMemoryBlock (bytes, (juce::int64) kMaxPresetFileBytes + 1) > (size_t) kMaxPresetFileBytes)
        return nullptr;

    // The stream's own reading of text: byte order marks and UTF-16 as before.
    juce::MemoryInputStream text (bytes, false);
    return selmo::state::parseStateText (text.readEntireStreamAsString());
}

bool isStateElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (selmo::state::kStateTag);
}
} // namespace selmo::presets
