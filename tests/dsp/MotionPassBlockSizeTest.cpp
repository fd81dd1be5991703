// The flight runs the same whatever the block size: one-sample blocks take every sample on
// its own, longer ones run the samples between control ticks together, and where the
// envelope rests open they skip its steps. Clock, envelope and display must agree to the bit.
#include "MotionFixture.h"

#include <cstring>
#include <vector>

namespace
{
using selmo::test::MotionFixture;

constexpr double kPassRate = 48000.0; // Hz
constexpr int kPassBlock = 64; // samples between observations
constexpr int kLength = 48000; // samples

struct PassCase
{
    const char* name;
    bool drawnCurve; // the envelope dips where the curve wraps
};

void PrintTo (const PassCase& c, std::ostream* os) { *os << c.name; }

class MotionPassBlocks : public MotionFixture, public ::testing::WithParamInterface<PassCase>
{
protected:
    /** Clock phase, envelope level and displayed position after every kPassBlock samples, in blocks of `blockSize`. */
    std::vector<float> observe (int blockSize)
    {
        const auto& c = GetParam();
        processor = std::make_unique<SelmoProcessor>();
        setParam ("speed", 5.0f);
        if (c.drawnCurve)
            setFlatCurve (0.2f, 0.5f);
        prepare (kPassRate, kPassBlock);

        const auto input = noise (kLength, 7, 0.01f);
        std::vector<float> seen;
        renderObserved (input, blockSize,
                        [&] (int block)
                        {
                            if ((block + 1) * blockSize % kPassBlock != 0)
                                return;
                            seen.push_back ((float) processor->getFlightClock().getPhase());
                            seen.push_back (processor->getMotionEnvelope().getLevel());
                            seen.push_back (processor->uiPosition.load());
                        });
        return seen;
    }
};

TEST_P (MotionPassBlocks, OneSampleBlocksAndLongBlocksFlyAlike)
{
    const auto bySample = observe (1);
    const auto byBlock = observe (kPassBlock);
    ASSERT_EQ (bySample.size(), byBlock.size());
    for (size_t i = 0; i < bySample.size(); ++i)
        ASSERT_EQ (std::memcmp (&bySample[i], &byBlock[i], sizeof (float)), 0)
            << "observation " << i / 3 << ", value " << i % 3 << ": " << bySample[i] << " / " << byBlock[i];
}

INSTANTIATE_TEST_SUITE_P (Flights, MotionPassBlocks,
                          ::testing::Values (PassCase { "Open", false }, PassCase { "DrawnCurve", true }),
                          [] (const ::testing::TestParamInfo<PassCase>& c) { return std::string (c.param.name); });
} // namespace
