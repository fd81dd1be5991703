#pragma once

#include <cstdint>
#include <cstring>

namespace DspLib
{
/** True for +0 and -0 only. Several reverb stages treat an exact zero specially (silence
    gates, a zero shelf gain, a cross seed that contributes nothing); this says so without a
    floating-point equality test. The sign bit aside, a zero is the one double whose bits are
    all clear: two integer instructions, where a classification branches through every class
    (the filters ask it for every sample). */
inline bool IsExactlyZero (double x) noexcept
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits << 1) == 0;
}
} // namespace DspLib
