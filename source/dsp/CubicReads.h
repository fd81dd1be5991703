#pragma once

namespace selmo::catmull_rom
{
/** The cubics of a run of reads that readsStayInside() let through, taken from the ring:
    out[j] = read (ring, size, indices[j], fractions[j]), to the bit. On CPUs with
    x86-64-v4 sixteen reads at a time go from the ring straight into registers, where they
    are turned from four samples per read into one register per neighbour; elsewhere they are
    gathered through memory. `out` must not overlap the inputs. Audio thread safe. */
void cubicsInside (const float* ring, const int* indices, const float* fractions, int count, float* out) noexcept;
} // namespace selmo::catmull_rom
