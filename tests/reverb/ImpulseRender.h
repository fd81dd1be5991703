#pragma once

#include "reverb/SHA256.h"
#include "reverb/SpaceReverb.h"

#include <cstring>
#include <string>
#include <vector>

/** Impulse responses of the reverb's spaces, rendered the way the processor switches spaces
    (prepare, apply, clear, render in host-sized blocks). Shared by the fixture generator and
    the tests so both render exactly the same thing. */
namespace reverb_fixture
{
constexpr int kRate = 48000; // Hz
constexpr int kHostBlock = 480; // samples, deliberately not a multiple of the 512-sample chunk
constexpr int kVerbatimSamples = 1024; // stored sample by sample
constexpr int kDigestSamples = 96000; // two seconds, covered by a digest

struct Space
{
    int id; // configuration id: -1 Ethereal, else the kConfigs row
    const vrb::SpaceReverb::Config& config;
};

inline std::vector<Space> spaces()
{
    using vrb::SpaceReverb;
    return { { -1, SpaceReverb::kEthereal },    { 0, SpaceReverb::kConfigs[0] },   { 3, SpaceReverb::kConfigs[3] },
             { 12, SpaceReverb::kConfigs[12] }, { 13, SpaceReverb::kConfigs[13] }, { 14, SpaceReverb::kConfigs[14] } };
}

struct Response
{
    std::vector<float> left, right;
};

/** kDigestSamples of the wet response to a unit impulse on both inputs. */
inline Response renderImpulse (vrb::SpaceReverb& reverb, const vrb::SpaceReverb::Config& config)
{
    reverb.applyConfigBody (config);
    reverb.clearBuffers();

    Response response { std::vector<float> (kDigestSamples), std::vector<float> (kDigestSamples) };
    std::vector<float> input (kDigestSamples, 0.0f);
    input[0] = 1.0f;
    for (int start = 0; start < kDigestSamples; start += kHostBlock)
    {
        const int n = std::min (kHostBlock, kDigestSamples - start);
        reverb.processWet (input.data() + start, input.data() + start, response.left.data() + start,
                           response.right.data() + start, n);
    }
    return response;
}

/** The bit pattern of a float as eight hex digits. */
inline std::string hexBits (float value)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    static const char* digits = "0123456789abcdef";
    std::string text (8, '0');
    for (int i = 7; i >= 0; --i, bits >>= 4)
        text[static_cast<size_t> (i)] = digits[bits & 0xf];
    return text;
}

/** SHA-256 over the little-endian float bits of the samples, left and right interleaved. */
inline std::string digest (const Response& response)
{
    std::vector<uint8_t> bytes;
    bytes.reserve (response.left.size() * 8);
    for (size_t i = 0; i < response.left.size(); ++i)
        for (float value : { response.left[i], response.right[i] })
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &value, sizeof (bits));
            for (int b = 0; b < 4; ++b)
                bytes.push_back (uint8_t (bits >> (8 * b)));
        }
    const auto hash = SHA256::Hash (bytes.data(), bytes.size());
    std::string text;
    static const char* digits = "0123456789abcdef";
    for (auto byte : hash)
    {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}
} // namespace reverb_fixture
