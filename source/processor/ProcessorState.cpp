// State of the processor as XML: the host chunk, preset files and the
// migration of old states. Runs on the message thread or in the host's state
// calls, never on the audio thread.

#include "PluginProcessor.h"
#include "state/StateXml.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
constexpr juce::uint32 kChunkMagic = 0x21324356; // "VC2!", the framework's tag for an XML state chunk
constexpr int kChunkHeaderBytes = 8; // magic and length field

const char* const kVersionAttribute = "selmoStateVersion";
const char* const kPresetAttribute = "selmoPreset";
const char* const kCategoryAttribute = "Category";
const char* const kCurveTag = "PencilCurve";

/** The XML text inside a host chunk, or nullptr when the chunk is unusable. */
std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kChunkHeaderBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kChunkMagic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // The text ends at the length, at the end of the data or at a zero byte.
    const auto* text = bytes + kChunkHeaderBytes;
    const auto available = juce::jmin (sizeInBytes - kChunkHeaderBytes, length);
    int textBytes = 0;
    while (textBytes < available && text[textBytes] != 0)
        ++textBytes;

    return selmo::state::parseStateText (juce::String::fromUTF8 (text, textBytes));
}

/** Removes every curve element from the state and returns the text of the first. */
std::optional<juce::String> takeCurveElement (juce::XmlElement& state)
{
    std::optional<juce::String> text;
    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName().equalsIgnoreCase (kCurveTag))
        {
            if (! text.has_value())
                text = child->getAllSubText();
            state.removeChildElement (child, true);
        }
        child = next;
    }
    return text;
}

/** The value a parameter keeps when a state gives it none that is usable: its
    current value, or its default when the current one is not finite either, so
    that a NaN never travels from one state into the next. */
double usableCurrentValue (const juce::RangedAudioParameter& parameter)
{
    const auto current = (double) parameter.convertFrom0to1 (parameter.getValue());
    if (std::isfinite (current))
        return current;
    return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());
}

/** Leaves every element of the tree with one property of each name: the first,
    the one that the parameter tree, the migration and every other reader see.
    The framework's tree keeps all the attributes of an element, a repeated name
    too, but writes the last of them back out, so a state that repeats `value`
    or `id` would play one reading and save another. */
void keepFirstOfRepeatedProperties (juce::ValueTree& tree)
{
    // Identifiers are pooled: one address per name.
    std::unordered_set<const void*> names;
    bool repeated = false;
    for (int i = 0; i < tree.getNumProperties() && ! repeated; ++i)
        repeated = ! names.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second;

    if (repeated)
    {
        std::vector<std::pair<juce::Identifier, juce::var>> firsts;
        names.clear();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (const auto name = tree.getPropertyName (i); names.insert (name.getCharPointer().getAddress()).second)
                firsts.emplace_back (name, tree.getProperty (name));

        tree.removeAllProperties (nullptr);
        for (const auto& [name, value] : firsts)
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfRepeatedProperties (child);
}

/** True when a tree property holds a value the parameter tree may store: a
    missing value is fine (the parameter then takes its default). */
bool isUsableValue (const juce::var& value)
{
    return value.isVoid() || selmo::state::isFiniteValueText (value.toString());
}

/** Makes the tree safe to hand to the parameter tree, which applies every child
    that names a parameter, whatever its tag, in order, so the last one wins:
    only the first child naming a parameter stays (the one the migration reads),
    a value that is not a finite number becomes the parameter's current value,
    and a parameter the state leaves out gets a child holding its current value
    (presets that leave out the levels must keep the user's). The check runs on
    the tree, not the XML, because the tree holds exactly what will be applied. */
void keepCurrentWhereUnusable (juce::ValueTree& tree, juce::AudioProcessor& processor)
{
    const juce::Identifier idProperty ("id"), valueProperty ("value");
    std::map<juce::String, juce::RangedAudioParameter*> parameters;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters[ranged->paramID] = ranged;

    // Rebuilt rather than thinned out in place: removing children one by one
    // costs a move of all the others each time, and a hostile state may carry
    // tens of thousands of them.
    std::vector<juce::ValueTree> children;
    for (const auto& child : tree)
        children.push_back (child);
    tree.removeAllChildren (nullptr);

    std::set<juce::String> seen;
    for (auto& child : children)
    {
        const auto id = child.getProperty (idProperty).toString();
        if (const auto found = parameters.find (id); found != parameters.end())
        {
            if (! seen.insert (id).second)
                continue;

            if (! isUsableValue (child.getProperty (valueProperty)))
                child.setProperty (valueProperty, usableCurrentValue (*found->second), nullptr);
        }
        tree.appendChild (child, nullptr);
    }

    for (const auto& [id, parameter] : parameters)
    {
        if (seen.count (id) != 0)
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, usableCurrentValue (*parameter), nullptr);
        tree.appendChild (child, nullptr);
    }
}

/** A value that is not a finite number never goes out in a state: the parameter's
    default takes its place (whatever put the NaN into the parameter, saving it
    would carry it into every later state). */
void replaceNonFiniteValues (juce::XmlElement& state, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        for (auto* child : state.getChildIterator())
            if (child->getStringAttribute ("id") == ranged->paramID && child->hasAttribute ("value")
                && ! selmo::state::isFiniteValueText (child->getStringAttribute ("value")))
                child->setAttribute ("value", (double) ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> SelmoProcessor::stateToXml()
{
    const juce::ScopedLock guard (messageStateLock);

    auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return nullptr;

    replaceNonFiniteValues (*xml, *this);
    xml->setAttribute (kVersionAttribute, selmo::state::kCurrentVersion);

    if (hasPencilCurve)
    {
        auto* curve = xml->createNewChildElement (kCurveTag);
        curve->setAttribute ("n", kPencilPoints);
        curve->setAttribute ("dims", 2);
        curve->addTextElement (selmo::state::encodeCurve (storedPencilX, storedPencilY));
    }
    return xml;
}

void SelmoProcessor::applyStateXml (const juce::XmlElement& state)
{
    const auto stateType = apvts.state.getType().toString();
    if (! state.getTagName().equalsIgnoreCase (stateType))
        return;

    juce::XmlElement copy (state);
    // A lower-case root is accepted, but the tree keeps the proper type so that
    // everything written afterwards carries the proper tag.
    copy.setTagName (stateType);
    copy.removeAttribute (kCategoryAttribute);

    const juce::ScopedLock guard (messageStateLock);

    if (copy.hasAttribute (kPresetAttribute))
    {
        currentPresetName = copy.getStringAttribute (kPresetAttribute);
        copy.removeAttribute (kPresetAttribute);
    }

    const auto version = selmo::state::readVersion (copy.getStringAttribute (kVersionAttribute));
    copy.removeAttribute (kVersionAttribute);
    if (version <= 1)
        selmo::state::migrateLegacyState (copy);

    if (const auto curveText = takeCurveElement (copy))
    {
        float x[kPencilPoints], y[kPencilPoints];
        // An unusable curve leaves the previous one in force.
        if (selmo::state::decodeCurve (*curveText, x, y))
            storePencilCurve (x, y);
    }
    else
    {
        // The state has no curve: drop ours, including one the audio thread has
        // not taken over yet.
        dropPencilCurve();
    }

    auto tree = juce::ValueTree::fromXml (copy);
    keepFirstOfRepeatedProperties (tree);
    // What the steps above read and removed never reaches the tree, not even
    // from a repeated attribute or one written as base64.
    for (const auto* name : { kCategoryAttribute, kPresetAttribute, kVersionAttribute })
        tree.removeProperty (name, nullptr);
    keepCurrentWhereUnusable (tree, *this);
    apvts.replaceState (tree);
}

void SelmoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock guard (messageStateLock);

    auto xml = stateToXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (kPresetAttribute, currentPresetName);
    copyXmlToBinary (*xml, destData);
}

void SelmoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Any restore, readable or not, means the host owns the state now.
    needsDefaultPreset.store (false);

    if (auto xml = readStateChunk (data, sizeInBytes))
        applyStateXml (*xml);
}

juce::String SelmoProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock guard (messageStateLock);
    return currentPresetName;
}

void SelmoProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock guard (messageStateLock);
    currentPresetName = name;
}

void SelmoProcessor::resetParametersToDefaults()
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}
