#pragma once

#include "PresetData.h"
#include "processor/PluginProcessor.h"

/** Settings for whole-engine renders, shared by the golden renders and the engine benchmarks. */
namespace selmo::test
{
/** Sets a parameter to a value in its own range, as the host or the page would. */
inline void setParameterValue (SelmoProcessor& processor, const char* id, float realValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

/** Applies the factory preset "Kick-Off", the default sound. */
inline void loadKickOffPreset (SelmoProcessor& processor)
{
    int size = 0;
    const auto* data = PresetData::getNamedResource ("KickOff_xml", size);
    if (data == nullptr)
        return;
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
        processor.applyStateXml (*xml);
}
} // namespace selmo::test
