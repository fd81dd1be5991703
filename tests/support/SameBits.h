#pragma once

#include <cstddef>
#include <cstring>

namespace selmo::test
{
/** Bit-identical output is compared by bits, not by value: NaN never equals itself, and
    -0 equals +0. */
inline bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
inline bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }
inline bool sameBits (const double* a, const double* b, int n)
{
    return std::memcmp (a, b, sizeof (double) * static_cast<size_t> (n)) == 0;
}
} // namespace selmo::test
