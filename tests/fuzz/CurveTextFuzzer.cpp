// Fuzz target: the curve text the page sends when the user draws. Checks what
// the parser promises (points inside [0, 1], nothing touched on refusal), then
// hands the text to the processor with the drawn curve switched on.

#include "FuzzedProcessor.h"
#include "state/Parameters.h"
#include "state/PencilCurveText.h"
#include "state/StateXml.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kUntouched = -7.0f; // outside [0, 1], so any write by the parser shows

bool isUnitInterval (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; }

void requireParserKeepsItsPromise (const juce::String& text)
{
    float x[selmo::pencil::kPoints], y[selmo::pencil::kPoints];
    std::fill (std::begin (x), std::end (x), kUntouched);
    std::fill (std::begin (y), std::end (y), kUntouched);

    if (selmo::pencil::parseCurveText (text, x, y))
    {
        FuzzedProcessor::require (std::all_of (std::begin (x), std::end (x), isUnitInterval)
                                      && std::all_of (std::begin (y), std::end (y), isUnitInterval),
                                  "a parsed curve point lies outside [0, 1]");
    }
    else
    {
        const auto untouched = [] (float v) { return juce::exactlyEqual (v, kUntouched); };
        FuzzedProcessor::require (std::all_of (std::begin (x), std::end (x), untouched)
                                      && std::all_of (std::begin (y), std::end (y), untouched),
                                  "a refused curve text changed the points");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& processor = FuzzedProcessor::shared().get();
    auto* pencil = processor.apvts.getParameter (selmo::ParamIDs::pencilActive);
    pencil->setValueNotifyingHost (1.0f); // the engine flies the drawn curve
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The page's text reaches the plug-in decoded from JSON: always valid UTF-8.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (! selmo::state::isValidUtf8 (text))
        return -1; // not an input the page can send: libFuzzer drops it

    auto& fuzzed = FuzzedProcessor::shared();

    requireParserKeepsItsPromise (text);
    fuzzed.get().setPencilCurve (text);
    fuzzed.requireFiniteOutput();
    return 0;
}
