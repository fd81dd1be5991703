#include "PendingSilence.h"

#include <algorithm>

namespace Verb
{
namespace
{
    int wrapped (int64_t position, int size) noexcept
    {
        const auto slot = static_cast<int> (position % size);
        return slot < 0 ? slot + size : slot;
    }
} // namespace

void PendingSilence::ZeroReachable (double* ring, int size, int writeIndex, int step, int newestAge, int oldestAge,
                                    int count) noexcept
{
    if (! pending || size <= 0)
        return;
    Start (writeIndex, size);

    const int oldest = std::clamp (oldestAge, 0, size);
    const int newest = std::clamp (newestAge, 0, oldest);
    // Only samples from before the clear that are not yet overwritten can be stale.
    const int64_t first = std::max (written - oldest, written - size);
    const int64_t last = std::min (written + count - 1 - newest, int64_t (-1));
    if (first <= last)
        Cover (ring, size, step, first, last + 1);

    written += std::max (count, 0);
    UpdatePending (size);
}

int PendingSilence::ZeroAhead (double* ring, int size, int writeIndex, int step, int budget) noexcept
{
    if (! pending || size <= 0 || budget <= 0)
        return 0;
    Start (writeIndex, size);

    // The newest forgotten samples first (the first reads after waking reach them soonest),
    // then further back, down to the oldest one not yet overwritten.
    const int64_t oldest = written - size;
    int64_t first = 0, end = 0;
    if (! zeroedAny)
        first = std::max (oldest, end - budget);
    else if (zeroedTo < 0)
    {
        first = zeroedTo;
        end = std::min (int64_t (0), zeroedTo + budget);
    }
    else
    {
        end = zeroedFrom;
        first = std::max (oldest, end - budget);
    }
    if (first < end)
        Cover (ring, size, step, first, end);
    UpdatePending (size);
    return static_cast<int> (std::max (end - first, int64_t (0)));
}

void PendingSilence::Start (int writeIndex, int size) noexcept
{
    if (! fresh)
        return;
    origin = wrapped (writeIndex, size);
    written = 0;
    zeroedAny = false;
    fresh = false;
}

void PendingSilence::UpdatePending (int size) noexcept
{
    const bool allZeroed = zeroedAny && zeroedFrom <= written - size && zeroedTo >= 0;
    pending = written < size && ! allZeroed;
}

void PendingSilence::Cover (double* ring, int size, int step, int64_t first, int64_t end) noexcept
{
    if (! zeroedAny)
    {
        Zero (ring, size, step, first, end);
        zeroedFrom = first;
        zeroedTo = end;
        zeroedAny = true;
        return;
    }
    // The zeroed span grows without gaps: what lies between it and a new reach is zeroed too.
    if (first < zeroedFrom)
    {
        Zero (ring, size, step, first, zeroedFrom);
        zeroedFrom = first;
    }
    if (end > zeroedTo)
    {
        Zero (ring, size, step, zeroedTo, end);
        zeroedTo = end;
    }
}

void PendingSilence::Zero (double* ring, int size, int step, int64_t first, int64_t end) const noexcept
{
    // Samples older than written - size have been overwritten since the clear: real history.
    first = std::max (first, written - size);
    end = std::min (end, int64_t (0));
    if (first >= end)
        return;
    const auto length = static_cast<int> (end - first);
    // Ascending rings hold times first .. end-1 from origin + first on; descending ones hold
    // them backwards, ending at origin - first.
    const int start = step > 0 ? wrapped (origin + first, size) : wrapped (origin - (end - 1), size);
    const int direct = std::min (length, size - start);
    std::fill (ring + start, ring + start + direct, 0.0);
    std::fill (ring, ring + (length - direct), 0.0);
}
} // namespace Verb
