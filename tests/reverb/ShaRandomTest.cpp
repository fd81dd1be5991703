/*
 * Checks the SHA-256 routine against fixed digests, then the seeded generator built on it and the
 * cache in front of that generator. The digest vectors run through hashOf, which turns the raw
 * digest into text for comparison. The generator tests rebuild values by hand from chained digests
 * and check empty counts, the blend with the bitwise complement seed, the array-filling overload
 * and the unit range. The cache tests compare its output with direct Generate calls and count how
 * many sequences it holds.
 */
#include "reverb/ShaRandom.h"
#include "reverb/SHA256.h"
#include "reverb/SeedCache.h"
#include "support/DigestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The length comes from size(), so embedded zero bytes are hashed too; the 8-zero-byte row depends
// on that.
std::string hashOf (const std::string& message)
{
    return selmo::test::digestText (SHA256::Hash (reinterpret_cast<const uint8_t*> (message.data()), message.size()));
}

// One parameter row: the message bytes and the digest text they must hash to.
struct Vector
{
    std::string message;
    const char* expected;
};

class Sha256Vectors : public ::testing::TestWithParam<Vector>
{
};
} // namespace

TEST_P (Sha256Vectors, MatchesPublishedDigest) { EXPECT_EQ (hashOf (GetParam().message), GetParam().expected); }

// Published FIPS 180-4 examples, plus lengths at the padding boundaries (55 and 56 bytes
// change the number of final blocks) and the 8 zero bytes the generator hashes for seed 0.
INSTANTIATE_TEST_SUITE_P (
    Standard, Sha256Vectors,
    ::testing::Values (
        Vector { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        Vector { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        Vector { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        Vector { std::string (55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318" },
        Vector { std::string (64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb" },
        Vector { std::string (8, '\0'), "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc" }));

TEST (ShaRandom, SeedZeroStartsWithTheDocumentedValue)
{
    const auto values = DspLib::ShaRandom::Generate (0, 3);
    ASSERT_EQ (values.size(), 3u);
    // Exact equality, not a tolerance: the value has to come out bit for bit on every build.
    EXPECT_EQ (values[0], 0.9587453417383939);
}

TEST (ShaRandom, ValuesAreLittleEndianWordsOfChainedDigests)
{
    // Values 8..15 come from the digest of the first 8 bytes of the first digest.
    uint8_t message[8] = { 0x39, 0x30, 0, 0, 0, 0, 0, 0 }; // 12345, little-endian
    // The seed's 8 little-endian bytes are hashed to give the first 32-byte digest, which holds
    // eight 32-bit words.
    const auto first = SHA256::Hash (message, sizeof (message));
    // Each following digest hashes only the first 8 bytes of the previous one, not all 32.
    const auto second = SHA256::Hash (first.data(), 8);

    const auto values = DspLib::ShaRandom::Generate (12345, 16);
    ASSERT_EQ (values.size(), 16u);
    for (int j = 0; j < 16; ++j)
    {
        // Indices 0..7 read the first digest and 8..15 the second; j % 8 picks the word, so j = 10
        // reads bytes 8..11 of the second digest.
        const auto& digest = j < 8 ? first : second;
        const uint8_t* p = digest.data() + 4 * (j % 8);
        // Little-endian assembly: bytes 01 02 03 04 give the word 0x04030201.
        const uint32_t word = uint32_t (p[0]) | uint32_t (p[1]) << 8 | uint32_t (p[2]) << 16 | uint32_t (p[3]) << 24;
        // Dividing by 2^32 - 1 maps the largest word to exactly 1.0, so both ends of the unit
        // interval can occur.
        EXPECT_EQ (values[static_cast<size_t> (j)], word / 4294967295.0) << "value " << j;
    }
}

TEST (ShaRandom, EmptyAndNegativeCountsGiveNothing)
{
    EXPECT_TRUE (DspLib::ShaRandom::Generate (7, 0).empty());
    // A negative count with a nonzero cross seed also gives an empty list.
    EXPECT_TRUE (DspLib::ShaRandom::Generate (7, -3, 0.5).empty());
}

TEST (ShaRandom, CrossSeedBlendsWithTheComplementSeed)
{
    const long long seed = 444000;
    const auto plain = DspLib::ShaRandom::Generate (seed, 100);
    // ~seed flips every bit, so the complement of 444000 is -444001.
    const auto complement = DspLib::ShaRandom::Generate (~seed, 100);

    EXPECT_EQ (DspLib::ShaRandom::Generate (seed, 100, 0.0), plain);
    // The cross seed is the blend weight: 0 reproduces the plain sequence and 1 the complement
    // one.
    EXPECT_EQ (DspLib::ShaRandom::Generate (seed, 100, 1.0), complement);

    const auto half = DspLib::ShaRandom::Generate (seed, 100, 0.5);
    for (size_t i = 0; i < half.size(); ++i)
        EXPECT_EQ (half[i], plain[i] * 0.5 + complement[i] * 0.5);
}

TEST (ShaRandom, FillingAnArrayMatchesTheReturnedList)
{
    double values[37] {};
    // The array overload writes count values into the caller's buffer instead of returning a list.
    DspLib::ShaRandom::Generate (333000, 37, 0.55, values);
    const auto list = DspLib::ShaRandom::Generate (333000, 37, 0.55);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (values[i], list[i]);
}

TEST (ShaRandom, ValuesStayWithinTheUnitInterval)
{
    // A negative seed is included among the seeds checked.
    for (long long seed : { 1LL, 23456LL, 111000LL, -5LL })
        for (double v : DspLib::ShaRandom::Generate (seed, 100, 0.3))
        {
            EXPECT_GE (v, 0.0);
            EXPECT_LE (v, 1.0);
        }
}

TEST (SeedCache, GivesTheGeneratorsValuesWhetherRememberedOrNot)
{
    DspLib::SeedCache cache;
    double first[40] {}, again[40] {};
    cache.Generate (444000, 40, 0.55, first);
    cache.Generate (444000, 40, 0.55, again);
    // The second call with the same seed, count and cross seed is served from memory, so only one
    // sequence is held.
    EXPECT_EQ (cache.Size(), 1);
    const auto expected = DspLib::ShaRandom::Generate (444000, 40, 0.55);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (first[i], expected[i]);
        EXPECT_EQ (again[i], expected[i]);
    }

    // A different cross seed, even a near one, is a different sequence.
    cache.Generate (444000, 40, 0.55000001, again);
    // The cross seed is part of what identifies a sequence: a difference of 1e-8 adds a second
    // entry.
    EXPECT_EQ (cache.Size(), 2);
    EXPECT_NE (again[0], first[0]);
}

TEST (SeedCache, StopsRememberingOnceRecordingEnds)
{
    DspLib::SeedCache cache;
    double values[8] {};
    cache.Generate (1, 8, 0.0, values);
    // After StopRecording, Generate still fills the array, but nothing new is remembered.
    cache.StopRecording();
    cache.Generate (2, 8, 0.0, values);
    EXPECT_EQ (cache.Size(), 1);
    // The values still match the generator exactly, though seed 2 was never stored.
    EXPECT_EQ (values[3], DspLib::ShaRandom::Generate (2, 8)[3]);
}
