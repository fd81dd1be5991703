// The cubics of a run of reads from a pair of rings worked out together carry the same bits
// as read() one at a time, in each ring: for runs of every length around the sixteen reads
// taken together, for reads that move on as the grains' do, that jump about, and that touch
// both ends of the ring.
#include "dsp/CubicReads.h"
#include "dsp/CatmullRom.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
namespace catmull_rom = selmo::catmull_rom;
using selmo::test::sameBits;

constexpr int kRingSize = 3000; // samples
constexpr int kLongestRun = 80; // reads: five of sixteen

enum class Pattern
{
    climbing, // two samples on per read, as an octave up reads
    scattered, // anywhere inside the ring
    atTheEnds, // the first and last reads that stay inside
};

struct RunCase
{
    const char* name;
    Pattern pattern;
    int count;
};

void PrintTo (const RunCase& c, std::ostream* os) { *os << c.name; }

class CubicRun : public ::testing::TestWithParam<RunCase>
{
};

TEST_P (CubicRun, ReadsWhatOneReadAtATimeWould)
{
    const auto& c = GetParam();
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f), fraction (0.0f, 1.0f);
    std::uniform_int_distribution<int> inside (1, kRingSize - 3);

    std::vector<float> ringL ((size_t) kRingSize), ringR ((size_t) kRingSize);
    for (auto& s : ringL)
        s = sample (random);
    for (auto& s : ringR)
        s = sample (random);

    std::vector<int> indices ((size_t) c.count);
    std::vector<float> fractions ((size_t) c.count);
    for (int j = 0; j < c.count; ++j)
    {
        const auto at = (size_t) j;
        if (c.pattern == Pattern::climbing)
            indices[at] = 500 + 2 * j;
        else if (c.pattern == Pattern::scattered)
            indices[at] = inside (random);
        else
            indices[at] = j % 2 == 0 ? 1 : kRingSize - 3;
        // Whole-sample reads too, where the cubic gives the sample itself.
        fractions[at] = j % 5 == 0 ? 0.0f : fraction (random);
    }
    ASSERT_TRUE (catmull_rom::readsStayInside (indices.data(), c.count, kRingSize));

    std::vector<float> outL ((size_t) c.count), outR ((size_t) c.count);
    catmull_rom::cubicsInside (ringL.data(), ringR.data(), indices.data(), fractions.data(), c.count, outL.data(),
                               outR.data());
    for (int j = 0; j < c.count; ++j)
    {
        const auto at = (size_t) j;
        const float left = catmull_rom::read (ringL.data(), kRingSize, indices[at], fractions[at]);
        const float right = catmull_rom::read (ringR.data(), kRingSize, indices[at], fractions[at]);
        EXPECT_TRUE (sameBits (outL[at], left)) << j << ": " << outL[at] << " / " << left;
        EXPECT_TRUE (sameBits (outR[at], right)) << j << ": " << outR[at] << " / " << right;
    }
}

INSTANTIATE_TEST_SUITE_P (Runs, CubicRun,
                          ::testing::Values (RunCase { "OneRead", Pattern::scattered, 1 },
                                             RunCase { "JustShortOfSixteen", Pattern::climbing, 15 },
                                             RunCase { "Sixteen", Pattern::climbing, 16 },
                                             RunCase { "SixteenAndOne", Pattern::scattered, 17 },
                                             RunCase { "ClimbingWithALeftover", Pattern::climbing, 37 },
                                             RunCase { "ScatteredGrainRun", Pattern::scattered, 64 },
                                             RunCase { "AtTheRingsEnds", Pattern::atTheEnds, 48 },
                                             RunCase { "LongerThanAGrainRun", Pattern::scattered, kLongestRun }),
                          [] (const ::testing::TestParamInfo<RunCase>& run) { return std::string (run.param.name); });
} // namespace
