#pragma once

#include <array>
#include <cstdint>

namespace DspLib
{
/** Remembers the seeded sequences a reverb asks for, so a space change reads its layouts
    instead of hashing them again. While recording (its build, on a preparation thread) each
    sequence it generates is kept; once recording stops it is read-only and any number of
    reverbs on any threads may share it. A sequence it lacks is generated on the spot, which
    gives the same values; nothing here allocates. */
class SeedCache
{
public:
    /** count values for seed blended with crossSeed, as ShaRandom::Generate gives them. */
    void Generate (long long seed, int count, double crossSeed, double* out) noexcept;

    /** As Generate() on cache, or straight from the generator when there is no cache. */
    static void Fill (SeedCache* cache, long long seed, int count, double crossSeed, double* out) noexcept;

    /** Ends recording: from now on the cache is only read. */
    void StopRecording() noexcept { recording = false; }

    /** Number of sequences held. */
    int Size() const noexcept { return entryCount; }

private:
    struct Entry
    {
        long long seed;
        int count;
        uint64_t crossBits; // the cross seed's bit pattern: exact match, no float comparison
        int offset; // into values
    };

    const Entry* Find (long long seed, int count, uint64_t crossBits) const noexcept;

    static constexpr int kMaxEntries = 160; // sequences; the fixed spaces need about 80
    static constexpr int kMaxValues = 8192; // doubles; the fixed spaces need about 3000
    std::array<Entry, kMaxEntries> entries {};
    std::array<double, kMaxValues> values {};
    int entryCount = 0;
    int used = 0;
    bool recording = true;
};
} // namespace DspLib
