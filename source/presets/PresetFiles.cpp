#include "PresetFiles.h"

#include "state/StateXml.h"

namespace selmo::presets
{
bool writePresetFile (const juce::XmlElement& state, const juce::File& target)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        // The default text format: declaration, empty line, indented element, CR LF.
        state.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return selmo::state::parseStateText (file.loadFileAsString());
}

bool isStateElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (selmo::state::kStateTag);
}
} // namespace selmo::presets
