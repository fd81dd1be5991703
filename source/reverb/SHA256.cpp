/*
 * Computes a SHA-256 digest of a byte buffer in one call. Hash feeds each whole 64-byte block to
 * Compress, pads the remaining bytes with a 1 bit, zeros and the bit length into one or two final
 * blocks, then writes the eight state words out big-endian as the 32-byte digest. Compress expands
 * a block into a 64-word schedule and runs 64 rounds on a working copy of the state, then adds
 * that copy back.
 */
#include "SHA256.h"

#include <cstring>

// Round constants, one added in each of the 64 rounds of Compress.
const uint32_t SHA256::sha256_k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

namespace
{
constexpr size_t kBlockBytes = 64;

// Every call here passes n from 2 to 25, so the shift by 32 - n never reaches 32.
uint32_t rotateRight (uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

uint32_t readBigEndian (const uint8_t* p) noexcept
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}
} // namespace

void SHA256::Compress (std::array<uint32_t, 8>& state, const uint8_t* block) noexcept
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = readBigEndian (block + 4 * i);
    for (int i = 16; i < 64; ++i)
    {
        const uint32_t s0 = rotateRight (w[i - 15], 7) ^ rotateRight (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotateRight (w[i - 2], 17) ^ rotateRight (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t s1 = rotateRight (e, 6) ^ rotateRight (e, 11) ^ rotateRight (e, 25);
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choose + sha256_k[i] + w[i];
        const uint32_t s0 = rotateRight (a, 2) ^ rotateRight (a, 13) ^ rotateRight (a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }

    // Adding the working variables back into the state chains this block to the ones before it;
    // uint32_t addition wraps modulo 2^32, as the algorithm requires.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

SHA256::Digest SHA256::Hash (const uint8_t* data, size_t len) noexcept
{
    std::array<uint32_t, 8> state { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };

    size_t offset = 0;
    // The test is written as len - offset so it cannot overflow; for example, len 130 compresses
    // two blocks and leaves rest 2.
    for (; len - offset >= kBlockBytes; offset += kBlockBytes)
        Compress (state, data + offset);

    // Padding: a 1 bit, zeros, then the message length in bits (big-endian), over one or two blocks.
    uint8_t tail[2 * kBlockBytes] {};
    const size_t rest = len - offset;
    if (rest > 0)
        std::memcpy (tail, data + offset, rest);
    tail[rest] = 0x80;
    // For example, rest 55 needs 55 + 1 + 8 = 64 bytes and fits one block; rest 56 needs 65, so
    // the length goes at the end of the second block.
    const size_t tailBlocks = rest + 1 + 8 <= kBlockBytes ? 1 : 2; // 8 = bytes of the length field
    const uint64_t bitLength = uint64_t (len) * 8;
    // Byte i from the end holds bits 8i to 8i+7 of the length, which gives big-endian order.
    for (int i = 0; i < 8; ++i)
        tail[tailBlocks * kBlockBytes - 1 - size_t (i)] = uint8_t (bitLength >> (8 * i));
    for (size_t block = 0; block < tailBlocks; ++block)
        Compress (state, tail + block * kBlockBytes);

    Digest digest {};
    for (size_t i = 0; i < 8; ++i)
        for (size_t byte = 0; byte < 4; ++byte)
            digest[4 * i + byte] = uint8_t (state[i] >> (24 - 8 * byte));
    return digest;
}
