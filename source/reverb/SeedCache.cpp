/*
 * Serves seeded sequences from fixed in-object storage, falling back to ShaRandom, and stores each
 * newly generated sequence while recording and room remains. Lookup is a linear scan matching
 * seed, count and the cross seed's exact bits; a hit copies the stored span.
 */
#include "SeedCache.h"

#include "ShaRandom.h"

#include <algorithm>
#include <cstring>

namespace DspLib
{
const SeedCache::Entry* SeedCache::Find (long long seed, int count, uint64_t crossBits) const noexcept
{
    for (int i = 0; i < entryCount; ++i)
    {
        const auto& entry = entries[static_cast<size_t> (i)];
        if (entry.seed == seed && entry.count == count && entry.crossBits == crossBits)
            return &entry;
    }
    return nullptr;
}

void SeedCache::Generate (long long seed, int count, double crossSeed, double* out) noexcept
{
    if (count <= 0 || out == nullptr)
        return;

    uint64_t crossBits = 0;
    // Bit equality keeps 0.0 and -0.0 apart; a miss only costs regenerating identical values.
    std::memcpy (&crossBits, &crossSeed, sizeof (crossBits));
    if (const auto* entry = Find (seed, count, crossBits))
    {
        std::copy_n (values.data() + entry->offset, count, out);
        return;
    }

    ShaRandom::Generate (seed, count, crossSeed, out);
    // Once full, later sequences are regenerated on every call instead of stored.
    if (recording && entryCount < kMaxEntries && used + count <= kMaxValues)
    {
        entries[static_cast<size_t> (entryCount++)] = { seed, count, crossBits, used };
        std::copy_n (out, count, values.data() + used);
        used += count;
    }
}
void SeedCache::Fill (SeedCache* cache, long long seed, int count, double crossSeed, double* out) noexcept
{
    if (cache != nullptr)
        cache->Generate (seed, count, crossSeed, out);
    else
        ShaRandom::Generate (seed, count, crossSeed, out);
}
} // namespace DspLib
