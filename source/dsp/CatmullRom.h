#pragma once

#include <cstring>

namespace selmo::catmull_rom
{
/** The ring samples before, at, after and two after `n` (0 ≤ n < size), wrapped round the ring. */
struct Neighbours
{
    int at[4];

    Neighbours (int n, int size) noexcept
    {
        if (n >= 1 && n + 2 < size)
        {
            at[0] = n - 1;
            at[1] = n;
            at[2] = n + 1;
            at[3] = n + 2;
        }
        else
        {
            at[0] = (n + size - 1) % size;
            at[1] = n % size;
            at[2] = (n + 1) % size;
            at[3] = (n + 2) % size;
        }
    }
};

/** The cubic between y1 and y2 at fraction f (0 ≤ f < 1), with y0 and y3 as outer neighbours.
    Inline here so that the Doppler and the echo's grains, which run it per sample, share it. */
inline float cubic (float y0, float y1, float y2, float y3, float f) noexcept
{
    const float c0 = y1;
    const float c1 = 0.5f * (y2 - y0);
    const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * f + c2) * f + c1) * f + c0;
}

/** Catmull-Rom read of a ring between ring[n] and ring[n + 1] at fraction f. */
inline float read (const float* ring, int size, int n, float f) noexcept
{
    const Neighbours around (n, size);
    return cubic (ring[around.at[0]], ring[around.at[1]], ring[around.at[2]], ring[around.at[3]], f);
}

/** The four ring samples one read needs, next to each other, so that a run of reads is
    gathered four samples at a time and its cubics then worked out side by side. */
struct Quad
{
    float y[4];
};

/** True when every read of a run (`indices` as for read()) finds all four samples in a row
    inside the ring, so that gatherInside() may take them without wrapping. */
inline bool readsStayInside (const int* indices, int count, int size) noexcept
{
    int outside = 0;
    for (int j = 0; j < count; ++j)
        outside += indices[j] >= 1 && indices[j] + 2 < size ? 0 : 1;
    return outside == 0;
}

/** The samples of a run of reads that readsStayInside() let through. */
inline void gatherInside (const float* ring, const int* indices, int count, Quad* quads) noexcept
{
    for (int j = 0; j < count; ++j)
        std::memcpy (&quads[j], ring + indices[j] - 1, sizeof (Quad));
}

/** The samples of a run of reads anywhere in the ring, wrapped round it where needed. */
inline void gatherAround (const float* ring, int size, const int* indices, int count, Quad* quads) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const Neighbours around (indices[j], size);
        for (int i = 0; i < 4; ++i)
            quads[j].y[i] = ring[around.at[i]];
    }
}

/** The cubics of a gathered run at their fractions: read() for each, in the same steps.
    The output never overlaps the inputs, which lets the cubics run side by side. */
inline void cubicRun (const Quad* __restrict quads, const float* __restrict fractions, int count,
                      float* __restrict out) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = cubic (quads[j].y[0], quads[j].y[1], quads[j].y[2], quads[j].y[3], fractions[j]);
}
/** The cubics of a run of reads one ring sample after another, the first between `at[0]` and
    `at[1]`: read() for each, in the same steps, taking the samples straight from the ring
    (which must hold one sample before `at` and count + 2 from it on). */
inline void cubicStraight (const float* __restrict at, const float* __restrict fractions, int count,
                           float* __restrict out) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = cubic (at[j - 1], at[j], at[j + 1], at[j + 2], fractions[j]);
}
} // namespace selmo::catmull_rom
