#pragma once

namespace selmo::catmull_rom
{
/** The cubics of a run of reads that readsStayInside() let through, taken from a pair of
    rings at the same places: outL[j] = read (ringL, size, indices[j], fractions[j]), and so
    for the right, to the bit. On CPUs with x86-64-v4 sixteen reads at a time go from the
    rings straight into registers, where they are turned from four samples per read into one
    register per neighbour; elsewhere they are gathered through memory. The outputs must not
    overlap the inputs. Audio thread safe. */
void cubicsInside (const float* ringL, const float* ringR, const int* indices, const float* fractions, int count,
                   float* outL, float* outR) noexcept;
} // namespace selmo::catmull_rom
