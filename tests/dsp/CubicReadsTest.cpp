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

constexpr int kCubicRingSize = 3000; // samples
constexpr int kLongestCubicRun = 80; // reads: five of sixteen

enum class ReadPattern
{
    climbing, // two samples on per read, as an octave up reads
    scattered, // anywhere inside the ring
    atTheEnds, // the first and last reads that stay inside
};

struct CubicRunCase
{
    const char* name;
    ReadPattern pattern;
    int count;
};

void PrintTo (const CubicRunCase& c, std::ostream* os) { *os << c.name; }

class CubicRun : public ::testing::TestWithParam<CubicRunCase>
{
};

TEST_P (CubicRun, ReadsWhatOneReadAtATimeWould)
{
    const auto& c = GetParam();
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f), fraction (0.0f, 1.0f);
    std::uniform_int_distribution<int> inside (1, kCubicRingSize - 3);

    std::vector<float> ringL ((size_t) kCubicRingSize), ringR ((size_t) kCubicRingSize);
    for (auto& s : ringL)
        s = sample (random);
    for (auto& s : ringR)
        s = sample (random);

    std::vector<int> indices ((size_t) c.count);
    std::vector<float> fractions ((size_t) c.count);
    for (int j = 0; j < c.count; ++j)
    {
        const auto at = (size_t) j;
        if (c.pattern == ReadPattern::climbing)
            indices[at] = 500 + 2 * j;
        else if (c.pattern == ReadPattern::scattered)
            indices[at] = inside (random);
        else
            indices[at] = j % 2 == 0 ? 1 : kCubicRingSize - 3;
        // Whole-sample reads too, where the cubic gives the sample itself.
        fractions[at] = j % 5 == 0 ? 0.0f : fraction (random);
    }
    ASSERT_TRUE (catmull_rom::readsStayInside (indices.data(), c.count, kCubicRingSize));

    std::vector<float> outL ((size_t) c.count), outR ((size_t) c.count);
    catmull_rom::cubicsInside (ringL.data(), ringR.data(), indices.data(), fractions.data(), c.count, outL.data(),
                               outR.data());
    for (int j = 0; j < c.count; ++j)
    {
        const auto at = (size_t) j;
        const float left = catmull_rom::read (ringL.data(), kCubicRingSize, indices[at], fractions[at]);
        const float right = catmull_rom::read (ringR.data(), kCubicRingSize, indices[at], fractions[at]);
        EXPECT_TRUE (sameBits (outL[at], left)) << j << ": " << outL[at] << " / " << left;
        EXPECT_TRUE (sameBits (outR[at], right)) << j << ": " << outR[at] << " / " << right;
    }
}

INSTANTIATE_TEST_SUITE_P (Runs, CubicRun,
                          ::testing::Values (CubicRunCase { "OneRead", ReadPattern::scattered, 1 },
                                             CubicRunCase { "JustShortOfSixteen", ReadPattern::climbing, 15 },
                                             CubicRunCase { "Sixteen", ReadPattern::climbing, 16 },
                                             CubicRunCase { "SixteenAndOne", ReadPattern::scattered, 17 },
                                             CubicRunCase { "ClimbingWithALeftover", ReadPattern::climbing, 37 },
                                             CubicRunCase { "ScatteredGrainRun", ReadPattern::scattered, 64 },
                                             CubicRunCase { "AtTheRingsEnds", ReadPattern::atTheEnds, 48 },
                                             CubicRunCase { "LongerThanAGrainRun", ReadPattern::scattered,
                                                            kLongestCubicRun }),
                          [] (const ::testing::TestParamInfo<CubicRunCase>& run)
                          { return std::string (run.param.name); });
} // namespace
