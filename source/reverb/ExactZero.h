#pragma once

#include <cmath>

namespace DspLib
{
/** True for +0 and -0 only. Several reverb stages treat an exact zero specially (silence
    gates, a zero shelf gain, a cross seed that contributes nothing); this says so without a
    floating-point equality test. */
inline bool IsExactlyZero (double x) noexcept { return std::fpclassify (x) == FP_ZERO; }
} // namespace DspLib
