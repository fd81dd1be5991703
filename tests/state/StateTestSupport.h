#pragma once

#include "support/ProcessorFixture.h"

#include "state/StateXml.h"

namespace selmo::test
{
/** Helpers shared by the state tests: reading values, building chunks and states. */
class StateFixture : public ProcessorFixture
{
public:
    float valueOf (const char* id) const { return valueOf (*processor, id); }

    static float valueOf (SelmoProcessor& p, const char* id)
    {
        auto* value = p.apvts.getRawParameterValue (id);
        EXPECT_NE (value, nullptr) << id;
        return value != nullptr ? value->load() : 0.0f;
    }

    static float defaultOf (SelmoProcessor& p, const char* id)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    /** The processor's state as one line of text, for "nothing changed" checks. */
    juce::String stateText() const
    {
        auto xml = processor->stateToXml();
        return xml->toString (juce::XmlElement::TextFormat().singleLine()) + "|" + processor->getCurrentPresetName();
    }

    static juce::MemoryBlock chunkOf (SelmoProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** Wraps XML text the way the framework wraps a state for the host. */
    static juce::MemoryBlock chunkOfText (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356); // "VC2!"
        out.writeInt (0);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        juce::MemoryBlock block (out.getData(), out.getDataSize());
        const auto length = (juce::uint32) block.getSize() - 9; // all but magic, length field and final zero
        for (int i = 0; i < 4; ++i) // little-endian on every platform
            static_cast<char*> (block.getData())[4 + i] = (char) (length >> (8 * i));
        return block;
    }

    /** The XML text of a host chunk: all but the magic, the length field and the final zero. */
    static juce::String textOfChunk (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }

    /** A state element with the given PARAM values and root attributes. */
    static std::unique_ptr<juce::XmlElement> stateWith (std::initializer_list<std::pair<const char*, double>> params,
                                                        const char* version = "2", const char* tag = "SelmoState")
    {
        auto xml = std::make_unique<juce::XmlElement> (tag);
        if (version != nullptr)
            xml->setAttribute ("selmoStateVersion", version);
        for (const auto& [id, value] : params)
        {
            auto* child = xml->createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", value);
        }
        return xml;
    }
};
} // namespace selmo::test
