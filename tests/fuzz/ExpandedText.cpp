#include "ExpandedText.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr char kRepeatMarker = 0x01;
constexpr char kHeadMarker = 0x02;
constexpr size_t kCountBytes = 2;

// Most repeats stop at a size that already nests thousands of levels deep and
// holds hundreds of elements, far past every bound the readers set, and that
// keeps each input about as quick as a real state. A huge text costs a
// thousand times as much to read and apply, so only a small share of inputs,
// picked by their bytes, may grow as large as the biggest preset file.
constexpr size_t kCommonExpandedBytes = 16 * 1024;
constexpr size_t kHugeExpandedBytes = 1 << 20;
constexpr uint32_t kHugeShare = 1024; // one input in this many may grow huge

uint32_t fnv1a (const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

size_t expansionLimit (const uint8_t* data, size_t size)
{
    return fnv1a (data, size) % kHugeShare == 0 ? kHugeExpandedBytes : kCommonExpandedBytes;
}
} // namespace

std::string expandFuzzInput (const uint8_t* data, size_t size)
{
    const std::string_view input (reinterpret_cast<const char*> (data), size);
    const auto marker = input.find (kRepeatMarker);
    if (marker == std::string_view::npos || input.size() - marker - 1 < kCountBytes)
        return std::string (input);

    const auto headEnd = input.rfind (kHeadMarker, marker);
    const auto unitStart = headEnd == std::string_view::npos ? 0 : headEnd + 1;
    const auto unit = input.substr (unitStart, marker - unitStart);
    const auto head = headEnd == std::string_view::npos ? std::string_view() : input.substr (0, headEnd);
    const auto tail = input.substr (marker + 1 + kCountBytes);
    const auto count = (size_t) (uint8_t) input[marker + 1] | ((size_t) (uint8_t) input[marker + 2] << 8);
    const auto repeats = unit.empty() ? 0 : std::min (count, expansionLimit (data, size) / unit.size());

    std::string text;
    text.reserve (head.size() + unit.size() * repeats + tail.size());
    text += head;
    for (size_t i = 0; i < repeats; ++i)
        text += unit;
    text += tail;
    return text;
}
