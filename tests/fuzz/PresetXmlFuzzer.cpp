// Fuzz target: the text of a preset file, read as a preset load reads it
// (parseStateText, then applyStateXml). The input goes through
// expandFuzzInput, so deeply nested and huge files are in reach.

#include "ExpandedText.h"
#include "FuzzedProcessor.h"
#include "state/StateXml.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzzed = FuzzedProcessor::shared();
    const auto text = expandFuzzInput (data, size);

    if (auto xml = selmo::state::parseStateText (juce::String::fromUTF8 (text.data(), (int) text.size())))
        fuzzed.get().applyStateXml (*xml);

    fuzzed.requireSoundState();
    return 0;
}
