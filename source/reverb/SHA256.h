#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** SHA-256 (FIPS 180-4) of a byte message. The reverb only hashes 8-byte seeds, but the
    algorithm is complete so it can be checked against the standard test vectors.
    Pure function of its input; safe on any thread, allocates nothing. */
class SHA256
{
public:
    using Digest = std::array<uint8_t, 32>;

    /** The 64 round constants. */
    static const uint32_t sha256_k[64];

    /** Digest of len bytes at data, as the eight state words in big-endian byte order. */
    static Digest Hash (const uint8_t* data, size_t len) noexcept;

private:
    static void Compress (std::array<uint32_t, 8>& state, const uint8_t* block) noexcept;
};
