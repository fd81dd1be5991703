/*
 * Bump allocator that hands out consecutive spans of one zeroed block and never reuses them.
 */
#include "SampleArena.h"

namespace Verb
{
SampleArena::SampleArena (size_t count) : storage (new double[count > 0 ? count : 1]()), size (count) {}

double* SampleArena::Take (size_t count) noexcept
{
    // Comparing against size - used avoids overflowing used + count.
    if (count > size - used)
        return nullptr;
    double* span = storage.get() + used;
    used += count;
    return span;
}
} // namespace Verb
