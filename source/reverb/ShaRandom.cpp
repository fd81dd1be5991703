#include "ShaRandom.h"

#include "ExactZero.h"
#include "SHA256.h"

#include <cstdint>
#include <cstring>

namespace DspLib
{
namespace
{
    constexpr int kValuesPerDigest = 8; // 32 digest bytes, 4 bytes per value

    /** Walks the digest chain of one seed: each digest's first 8 bytes are the next message. */
    class DigestChain
    {
    public:
        explicit DigestChain (long long seed) noexcept
        {
            const auto bits = static_cast<uint64_t> (seed);
            for (size_t i = 0; i < sizeof (message); ++i)
                message[i] = uint8_t (bits >> (8 * i)); // little-endian
        }

        /** Hashes the current message and writes the digest's eight values to values[]. */
        void Next (double* values) noexcept
        {
            constexpr double kFullScale = 4294967295.0; // largest unsigned 32-bit value
            const auto digest = SHA256::Hash (message, sizeof (message));
            std::memcpy (message, digest.data(), sizeof (message));
            for (size_t k = 0; k < kValuesPerDigest; ++k)
            {
                const uint8_t* p = digest.data() + 4 * k;
                const uint32_t word =
                    uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
                values[k] = static_cast<double> (word) / kFullScale;
            }
        }

    private:
        uint8_t message[8] {};
    };
} // namespace

void ShaRandom::Generate (long long seed, int count, double crossSeed, double* out) noexcept
{
    if (count <= 0 || out == nullptr)
        return;

    // With a cross seed of 0 the blend a * 1 + b * 0 is exactly a, so the second chain is
    // only hashed when it contributes.
    const bool blend = ! IsExactlyZero (crossSeed);
    DigestChain first (seed);
    DigestChain second (static_cast<long long> (~static_cast<uint64_t> (seed)));

    double a[kValuesPerDigest];
    double b[kValuesPerDigest];
    for (int start = 0; start < count; start += kValuesPerDigest)
    {
        first.Next (a);
        if (blend)
            second.Next (b);
        for (int k = 0; k < kValuesPerDigest && start + k < count; ++k)
            out[start + k] = blend ? a[k] * (1.0 - crossSeed) + b[k] * crossSeed : a[k];
    }
}

std::vector<double> ShaRandom::Generate (long long seed, int count) { return Generate (seed, count, 0.0); }

std::vector<double> ShaRandom::Generate (long long seed, int count, double crossSeed)
{
    std::vector<double> values (static_cast<size_t> (count > 0 ? count : 0));
    Generate (seed, count, crossSeed, values.data());
    return values;
}
} // namespace DspLib
