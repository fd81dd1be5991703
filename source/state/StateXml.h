#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace selmo::state
{
/** Tag of the state element; readers accept it in any letter case. */
inline constexpr const char* kStateTag = "SelmoState";
/** Version that every state written now carries. */
inline constexpr int kCurrentVersion = 2;
/** Number of points of a stored drawn curve. */
inline constexpr int kCurvePoints = 256;
/** Bytes of a stored curve: 512 little-endian floats, all x then all y. */
inline constexpr size_t kCurveBytes = 2 * kCurvePoints * sizeof (float);

/** Parses state text from outside (host chunk, preset or imported file).
    Text that declares a DTD or entities is refused before the parser sees it:
    no real state carries one, and nested entities can exhaust memory. So is
    text nested deeper than a real state could be, whose parsing could exhaust
    the calling thread's stack. Text that is not valid UTF-8 (a damaged host
    chunk or file) is refused too: the framework's reader would run past its end.
    So is text with a processing instruction from the root element on: the
    framework's reader never finishes an element in which text follows one.
    Returns nullptr for anything that does not parse. */
std::unique_ptr<juce::XmlElement> parseStateText (const juce::String& text);

/** True when a processing instruction ("<?") comes at or after the root
    element's start tag; the XML declaration before it is fine. */
bool hasInstructionAfterTheRoot (const juce::String& text);

/** True when the bytes of the text are valid UTF-8. */
bool isValidUtf8 (const juce::String& text);

/** True when the text contains a document type or entity declaration. */
bool declaresDocumentType (const juce::String& text);

/** True when a PARAM value reads as a finite number for the parameter tree, which
    stores it as a float: "nan", "inf" and numbers beyond float range are not. */
bool isFiniteValueText (const juce::String& text);

/** Reads a version attribute the way atoi does: leading white space, an
    optional sign, then digits up to the first other character; no digits gives 0. */
int readVersion (const juce::String& text);

/** Rewrites a version 0 or 1 state in place so that it sounds as it did: the
    old filter range is recomputed from filter range, power and mix, a manual
    character loses its striker chaos, and a missing colour becomes 0. */
void migrateLegacyState (juce::XmlElement& state);

/** The filter range (percent) that gives an old state's cutoff under the
    current filter law; f, p and m are filter range, power and mix in percent. */
float migratedFilterRange (double f, double p, double m);

/** Base64 of the curve: 256 x values then 256 y values, little-endian floats. */
juce::String encodeCurve (const float* x, const float* y);

/** Decodes the text of a curve element (trimmed at both ends) into x and y.
    Fails, leaving x and y untouched, unless it is strict Base64 of exactly
    2048 bytes. Not-a-number points become 0; every other value is kept raw. */
bool decodeCurve (const juce::String& text, float* x, float* y);
} // namespace selmo::state
