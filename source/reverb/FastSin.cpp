#include "FastSin.h"

#include <cmath>

namespace Verb
{
std::array<double, FastSin::kSize> FastSin::data {};

void FastSin::Fill() noexcept
{
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kStep = 1.0 / 32768.0; // one table entry in cycles
    for (int i = 0; i < kSize; ++i)
        data[static_cast<size_t> (i)] = std::sin ((i * kTwoPi) * kStep);
}
} // namespace Verb
