// Fuzz target: the state chunk a host hands to setStateInformation. The first
// byte chooses whether the rest arrives wrapped the way the framework wraps a
// state ("VC2!", length, text) or as raw bytes; the rest goes through
// expandFuzzInput, so deeply nested and huge texts are in reach.

#include "ExpandedText.h"
#include "FuzzedProcessor.h"

namespace
{
std::string wrappedAsChunk (const std::string& text)
{
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356); // "VC2!"; the stream writes little-endian as the framework does
    chunk.writeInt ((int) text.size());
    chunk.write (text.data(), text.size());
    chunk.writeByte (0);
    return { static_cast<const char*> (chunk.getData()), chunk.getDataSize() };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& fuzzed = FuzzedProcessor::shared();
    const auto text = expandFuzzInput (data + 1, size - 1);
    const auto chunk = (data[0] & 1) != 0 ? wrappedAsChunk (text) : text;

    fuzzed.get().setStateInformation (chunk.data(), (int) chunk.size());
    fuzzed.requireSoundState();
    return 0;
}
