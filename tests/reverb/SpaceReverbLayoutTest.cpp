/*
 * Checks that the reverb's planned buffer layout renders the same sound as recorded reference
 * responses and as the unplanned sizing, and tests its memory, allocation and threading behaviour.
 * Golden impulse responses are parsed once per suite from a text fixture and compared bit for bit
 * when the maths library key matches this machine, otherwise through band levels. Random sessions
 * of space changes, clears and block lengths are rendered through both sizings and compared byte
 * for byte. Further tests cap the address space during prepare, bound memory use, count
 * allocations on the audio path, push delays beyond the plan and prepare instances on several
 * threads at once.
 */
#include "../support/AllocationCounter.h"
#include "../support/BandLevels.h"
#include "../support/MathsLibraryKey.h"
#include "ImpulseRender.h"
#include "reverb/SpaceReverb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using vrb::SpaceReverb;

namespace
{
struct GoldenSpace
{
    std::string digest;
    std::vector<std::string> left, right; // float bits in hex
    std::vector<double> levels; // band_levels
};

// Everything the fixture file holds: the maths key line and one recorded space per id.
struct Goldens
{
    std::string mathsKey; // what the bits were recorded under
    std::map<int, GoldenSpace> spaces;
};

/** Reads the committed impulse responses, keyed by space id. */
Goldens readGoldens()
{
    // If the file cannot be opened, the first getline fails and an empty Goldens is returned; the
    // tests then fail on the missing space ids.
    std::ifstream file (std::string (SELMO_TEST_DATA_DIR) + "/reverb/fixtures/impulse-responses-48k.txt");
    Goldens goldens;
    auto& spaces = goldens.spaces;
    std::string line;
    GoldenSpace* current = nullptr;
    std::vector<std::string>* side = nullptr;
    // Keyword lines select the current space or side; any other non-comment line is data appended
    // to the side last selected.
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words (line);
        std::string word;
        words >> word;
        // Takes the rest of the line after leading whitespace, so the key may contain spaces.
        if (word == "maths")
            std::getline (words >> std::ws, goldens.mathsKey);
        else if (word == "space")
        {
            int id = 0;
            words >> id;
            // operator[] creates the entry, so a repeated id reopens the same record; the pointer
            // stays valid because map nodes never move.
            current = &spaces[id];
            // Data lines after a space line but before left or right are dropped.
            side = nullptr;
        }
        else if (current != nullptr && word == "digest")
            words >> current->digest;
        else if (current != nullptr && word == "levels")
        {
            std::string rest;
            std::getline (words, rest);
            current->levels = band_levels::fromText (rest);
            // Clearing side stops the next data line from landing in the previous side's samples.
            side = nullptr;
        }
        else if (current != nullptr && (word == "left" || word == "right"))
            side = word == "left" ? &current->left : &current->right;
        else if (side != nullptr)
        {
            // The line's first word was already read into word, so it is pushed before the rest.
            side->push_back (word);
            while (words >> word)
                side->push_back (word);
        }
    }
    return goldens;
}

/** A random run of space changes, with and without clears, in blocks of random length. */
std::vector<float> randomSession (SpaceReverb& reverb, unsigned seed)
{
    // A fixed seed makes both reverbs under comparison receive exactly the same session.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    // Ethereal first, then every kConfigs row, so configs.size() is one more than kConfigs.
    std::vector<const SpaceReverb::Config*> configs { &SpaceReverb::kEthereal };
    for (const auto& config : SpaceReverb::kConfigs)
        configs.push_back (&config);

    std::vector<float> rendered;
    for (int change = 0; change < 12; ++change)
    {
        // Every draw happens in a fixed order; both renders consume the same draws, so their
        // sessions match.
        reverb.applyConfigBody (*configs[generator() % configs.size()]);
        if (generator() % 2 == 0)
            reverb.clearBuffers();
        // Each segment lasts 15000 to 39999 samples.
        const size_t length = 15000 + generator() % 25000;
        std::vector<float> input (length), left (length), right (length);
        for (auto& sample : input)
            sample = generator() % 64 == 0 ? uniform (generator) : 0.0f;
        for (size_t start = 0; start < length;)
        {
            // Blocks of 1 to 1400 samples, shortened at the segment end, so blocks both shorter
            // and longer than the prepared 512 occur.
            const size_t n = std::min<size_t> (1 + generator() % 1400, length - start);
            reverb.processWet (input.data() + start, input.data() + start, left.data() + start, right.data() + start,
                               static_cast<int> (n));
            start += n;
        }
        for (size_t i = 0; i < length; ++i)
        {
            // Stored interleaved, left then right, so one memcmp covers both sides.
            rendered.push_back (left[i]);
            rendered.push_back (right[i]);
        }
    }
    return rendered;
}
} // namespace

//==============================================================================
class GoldenImpulse : public ::testing::TestWithParam<int>
{
protected:
    // Parsed once for all parameters of the suite, before any of its tests runs.
    static void SetUpTestSuite() { goldens = readGoldens(); }
    static Goldens goldens;

    /** The recorded space, and this build's response to it through the planned layout. */
    const GoldenSpace& golden() const { return goldens.spaces.at (GetParam()); }
    static reverb_fixture::Response render (int id)
    {
        // Id -1 selects kEthereal; any other id indexes kConfigs unchecked, so it must be a valid
        // row.
        const auto& config = id < 0 ? SpaceReverb::kEthereal : SpaceReverb::kConfigs[static_cast<size_t> (id)];
        SpaceReverb reverb;
        reverb.prepare (reverb_fixture::kRate, reverb_fixture::kHostBlock);
        return reverb_fixture::renderImpulse (reverb, config);
    }
};

Goldens GoldenImpulse::goldens;

TEST_P (GoldenImpulse, PlannedLayoutMatchesTheReferenceLayoutBitForBit)
{
    const int id = GetParam();
    // Checked before golden(), whose at() would throw for a missing id.
    ASSERT_EQ (goldens.spaces.count (id), 1u) << "fixture lacks space " << id;
    const auto& recorded = golden();
    ASSERT_EQ (recorded.left.size(), size_t (reverb_fixture::kVerbatimSamples));
    ASSERT_EQ (recorded.right.size(), size_t (reverb_fixture::kVerbatimSamples));
    // Recorded bits depend on the maths library and architecture; with a different key the test is
    // skipped and only the levels test below judges the sound.
    const auto here = maths_library_key::current();
    if (here != goldens.mathsKey)
        GTEST_SKIP() << "the bits were recorded where the maths library and architecture give \"" << goldens.mathsKey
                     << "\", here \"" << here << "\"; the levels are compared instead";

    const auto response = render (id);
    for (size_t i = 0; i < recorded.left.size(); ++i)
    {
        // Comparing hex text makes a failure print the exact bits on both sides.
        ASSERT_EQ (reverb_fixture::hexBits (response.left[i]), recorded.left[i]) << "left sample " << i;
        ASSERT_EQ (reverb_fixture::hexBits (response.right[i]), recorded.right[i]) << "right sample " << i;
    }
    EXPECT_EQ (reverb_fixture::digest (response), recorded.digest);
}

// Where the bits may differ in the last place, a change of sound still shows in the levels.
TEST_P (GoldenImpulse, LevelsPerBandAndSliceMatchTheRecordingOnEveryMachine)
{
    ASSERT_EQ (goldens.spaces.count (GetParam()), 1u) << "fixture lacks space " << GetParam();
    const auto response = render (GetParam());
    const auto levels = band_levels::levelsOf (response.left, response.right, reverb_fixture::kRate);
    // firstDifference returns an empty string when every band and slice agrees, so a failure shows
    // the first one that does not.
    EXPECT_EQ (band_levels::firstDifference (levels, golden().levels), "");
}

// -1 is Ethereal; the others are kConfigs rows.
INSTANTIATE_TEST_SUITE_P (Spaces, GoldenImpulse, ::testing::Values (-1, 0, 3, 12, 13, 14));

//==============================================================================
class PlannedAgainstReference : public ::testing::TestWithParam<double>
{
};

TEST_P (PlannedAgainstReference, RandomSpaceChangesRenderBitIdentically)
{
    SpaceReverb planned, reference;
    planned.prepare (GetParam(), 512);
    // Unplanned sizing is the reference layout; the planned one must take less than an eighth of
    // its memory.
    reference.prepare (GetParam(), 512, SpaceReverb::Sizing::Unplanned);
    ASSERT_TRUE (planned.hasEngine() && reference.hasEngine());
    EXPECT_LT (planned.getMemoryBytes() * 8, reference.getMemoryBytes());

    // The rate doubles as the session seed, so 22050 Hz uses seed 22050.
    const unsigned seed = static_cast<unsigned> (GetParam());
    const auto a = randomSession (planned, seed);
    const auto b = randomSession (reference, seed);
    ASSERT_EQ (a.size(), b.size());
    // memcmp compares bits, so even a sign-of-zero difference fails.
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, PlannedAgainstReference, ::testing::Values (22050.0, 44100.0, 96000.0));

//==============================================================================
TEST (SpaceReverbMemory, TwoInstancesStayWithinSixteenMegabytesAt48kHz)
{
    SpaceReverb space, burst;
    space.prepare (48000.0, 512);
    burst.prepare (48000.0, 512);
    // 16 << 20 is 16,777,216 bytes for the two instances together.
    EXPECT_LE (space.getMemoryBytes() + burst.getMemoryBytes(), size_t (16) << 20);
}

TEST (SpaceReverbMemory, GrowsWithTheRate)
{
    SpaceReverb low, high;
    low.prepare (44100.0, 512);
    high.prepare (192000.0, 512);
    // 192000 / 44100 is about 4.35, so more than three times still passes with some fixed size
    // that does not scale.
    EXPECT_GT (high.getMemoryBytes(), 3 * low.getMemoryBytes());
}

TEST (SpaceReverbAudioThread, SpaceChangesClearsAndRenderingAllocateNothing)
{
    SpaceReverb reverb;
    reverb.prepare (48000.0, 512);
    std::vector<float> input (2000, 0.25f), left (2000), right (2000);
    const auto spaces = reverb_fixture::spaces();

    // Counting starts after prepare, so only the loop below is held to zero allocations.
    selmo::test::ScopedAllocationCounter allocations;
    for (const auto& space : spaces)
    {
        reverb.applyConfigBody (space.config);
        reverb.clearBuffers();
        reverb.processWet (input.data(), input.data(), left.data(), right.data(), 2000);
    }
    EXPECT_EQ (allocations.count(), 0);
}

//==============================================================================
namespace
{
/** Runs prepare() with the address space capped just above what is in use, so the engine's
    buffers cannot be had; exits 0 when the outcome is as expected. */
[[noreturn]] void prepareWithoutMemory (double firstRate, double secondRate, bool expectEngine)
{
    // The first prepare runs before the cap, so an engine at firstRate already exists.
    SpaceReverb reverb;
    reverb.prepare (firstRate, 512);

    rlimit original {};
    getrlimit (RLIMIT_AS, &original);
    long pages = 0;
    // The first field of statm is the process's total size in pages.
    std::ifstream ("/proc/self/statm") >> pages;
    // statm counts pages of the system's size, which is not 4096 bytes everywhere
    // (16 KB and 64 KB pages exist on ARM machines).
    const long pageBytes = sysconf (_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0)
        std::_Exit (5);
    const auto inUse = static_cast<rlim_t> (pages) * static_cast<rlim_t> (pageBytes);
    rlimit capped = original;
    capped.rlim_cur = inUse + (rlim_t (1) << 18); // 256 KB of headroom: enough for the plan, not the buffers
    if (setrlimit (RLIMIT_AS, &capped) != 0)
        std::_Exit (4);

    // Kept to tell afterwards whether prepare replaced the engine.
    const auto* before = reverb.engine.get();
    reverb.prepare (secondRate, 512);
    // The limit is lifted before rendering so the checks below are not starved of memory.
    setrlimit (RLIMIT_AS, &original);

    if (reverb.hasEngine() && reverb.engine.get() != before)
        std::_Exit (3); // a new engine was built after all: the test proved nothing
    // With a new rate the engine must be gone; at the same rate it must survive.
    if (reverb.hasEngine() != expectEngine)
        std::_Exit (1);

    // Outputs start at 7, so samples left unwritten are caught too.
    std::vector<float> input (600, 0.5f), left (600, 7.0f), right (600, 7.0f);
    reverb.processWet (input.data(), input.data(), left.data(), right.data(), 600);
    // Without an engine every sample must be exactly zero (FP_ZERO admits -0); with one, only
    // finiteness is required.
    for (size_t i = 0; i < left.size(); ++i)
        if (! std::isfinite (left[i]) || (! expectEngine && std::fpclassify (left[i]) != FP_ZERO))
            std::_Exit (2);
    std::_Exit (0);
}
} // namespace

TEST (SpaceReverbPrepareDeathTest, OutOfMemoryForANewRateLeavesASilentReverb)
{
    // The threadsafe style re-runs the test binary in the child instead of forking the current
    // process state.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // Exit code 0 means every check in the child passed; the empty pattern accepts any output.
    EXPECT_EXIT (prepareWithoutMemory (48000.0, 192000.0, false), ::testing::ExitedWithCode (0), "");
}

TEST (SpaceReverbPrepareDeathTest, OutOfMemoryAtTheSameRateKeepsTheEngine)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // Preparing again at the same rate keeps the existing engine when the new buffers cannot be
    // had.
    EXPECT_EXIT (prepareWithoutMemory (96000.0, 96000.0, true), ::testing::ExitedWithCode (0), "");
}

//==============================================================================
TEST (SpaceReverbLayout, AConfigurationBeyondThePlanStaysInsideTheBuffersAndFinite)
{
    // Longest lines, taps and decay the parameters allow: far beyond the fixed spaces the
    // buffers were sized for, so delays are held at the buffer ends; the sound is not the
    // reference one, but nothing reads outside memory and the output stays finite.
    const SpaceReverb::Config extreme { 60.0f, 1.0f,     1.0f,     0.95f,    1.0f, 1.0f, 0.01f, 1000.0f,
                                        0.01f, 20000.0f, 20000.0f, 20000.0f, 1.0f, 1.0f, 1.0f };
    // Prepared at 48 kHz, then given a configuration far outside the planned sizes.
    SpaceReverb reverb;
    reverb.prepare (48000.0, 512);
    reverb.applyConfigBody (extreme);
    std::vector<float> input (96000, 0.0f), left (input.size()), right (input.size());
    input[0] = 1.0f;
    input[30000] = -1.0f;
    // Blocks of 700 samples; the last is 100, as 96000 = 137 × 700 + 100.
    for (size_t start = 0; start < input.size(); start += 700)
    {
        const int n = static_cast<int> (std::min<size_t> (700, input.size() - start));
        reverb.processWet (input.data() + start, input.data() + start, left.data() + start, right.data() + start, n);
    }
    double peak = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
        peak = std::max (peak, double (std::abs (left[i])));
    }
    // The impulses must produce some output, but it must stay below 10.
    EXPECT_GT (peak, 0.0);
    EXPECT_LT (peak, 10.0);

    // Back to a planned space, the reverb renders it exactly like a fresh one.
    SpaceReverb fresh;
    fresh.prepare (48000.0, 512);
    for (auto* r : { &reverb, &fresh })
    {
        // Both reverbs are set to the same row and cleared, so only their past differs.
        r->applyConfigBody (SpaceReverb::kConfigs[13]);
        r->clearBuffers();
    }
    std::vector<float> a (4000), b (4000), c (4000), d (4000);
    input.assign (4000, 0.0f);
    input[0] = 1.0f;
    reverb.processWet (input.data(), input.data(), a.data(), b.data(), 4000);
    fresh.processWet (input.data(), input.data(), c.data(), d.data(), 4000);
    double difference = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        difference = std::max (difference, double (std::abs (a[i] - c[i])));
    EXPECT_LT (difference, 1e-3); // modulation phases differ, the space does not
}

TEST (SpaceReverbLayout, InstancesPreparedOnSeveralThreadsAtOnceSoundAlike)
{
    // The first preparations of a process build the shared tables and seeds; instances that
    // arrive meanwhile wait for them and end up with the same layout.
    constexpr int kThreads = 4;
    std::vector<reverb_fixture::Response> responses (kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back (
            [&responses, t]
            {
                SpaceReverb reverb;
                reverb.prepare (t % 2 == 0 ? 48000.0 : 48000.4, 512); // both round to 48 kHz
                // Each thread writes only its own slot, and the vector is sized beforehand, so no
                // reallocation or locking is needed.
                responses[static_cast<size_t> (t)] = reverb_fixture::renderImpulse (reverb, SpaceReverb::kConfigs[14]);
            });
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ (reverb_fixture::digest (responses[static_cast<size_t> (t)]), reverb_fixture::digest (responses[0]));
}
