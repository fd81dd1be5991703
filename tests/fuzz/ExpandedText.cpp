#include "ExpandedText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr char kRepeatMarker = 0x01;
constexpr char kHeadMarker = 0x02;
constexpr size_t kCountBytes = 2;
constexpr size_t kMaxExpandedBytes = 1 << 20; // 1 MB: huge for a state, still quick enough to fuzz
} // namespace

std::string expandFuzzInput (const uint8_t* data, size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    const auto marker = input.find (kRepeatMarker);
    if (marker == std::string::npos || input.size() - marker - 1 < kCountBytes)
        return input;

    const auto headEnd = input.rfind (kHeadMarker, marker);
    const auto unitStart = headEnd == std::string::npos ? 0 : headEnd + 1;
    const auto unit = input.substr (unitStart, marker - unitStart);
    const auto count = (size_t) (uint8_t) input[marker + 1] | ((size_t) (uint8_t) input[marker + 2] << 8);
    const auto repeats = unit.empty() ? 0 : std::min (count, kMaxExpandedBytes / unit.size());

    std::string text = headEnd == std::string::npos ? std::string() : input.substr (0, headEnd);
    text.reserve (text.size() + unit.size() * repeats + input.size());
    for (size_t i = 0; i < repeats; ++i)
        text += unit;
    text += input.substr (marker + 1 + kCountBytes);
    return text;
}
