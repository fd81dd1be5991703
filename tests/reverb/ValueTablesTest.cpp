/*
 * Checks the lookup tables that ValueTables::Build fills. One is the FastSin table, which holds
 * one sine period in 32768 entries. The others are three rising curves whose entry i holds the
 * curve at x = i / 4000. The fixture calls Build before each test. The last test instead calls
 * Build from eight threads at once, and each thread must then read finished tables. The lookups
 * must truncate rather than interpolate, and must clamp inputs outside 0..1, NaN included, to the
 * table's ends.
 */
#include "reverb/ValueTables.h"
#include "reverb/FastSin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using DspLib::ValueTables;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

class TablesBuilt : public ::testing::Test
{
protected:
    void SetUp() override { ValueTables::Build(); }
};
} // namespace

TEST_F (TablesBuilt, SineEntriesHoldOnePeriod)
{
    // Entry i holds sin (2 pi i / 32768), so the quarter points land on 0, 1, 0 and -1; for
    // example, entry 8192 holds sin (pi / 2) = 1.
    for (int i : { 0, 1, 4096, 8192, 16384, 24576, 32767 })
        EXPECT_NEAR (Verb::FastSin::data[static_cast<size_t> (i)], std::sin (i * kTwoPi / 32768.0), 1e-15)
            << "entry " << i;
}

TEST_F (TablesBuilt, SineLookupTruncatesWithoutInterpolating)
{
    // A quarter cycle lands just below entry 8192, and a full cycle on the last entry.
    EXPECT_EQ (Verb::FastSin::Get (0.25), Verb::FastSin::data[8191]);
    EXPECT_EQ (Verb::FastSin::Get (1.0), Verb::FastSin::data[32767]);
    EXPECT_EQ (Verb::FastSin::Get (0.0), 0.0);
}

TEST_F (TablesBuilt, SineLookupOutsideThePeriodStaysInTheTable)
{
    // Below 0 and NaN both read the first entry, and above 1 reads the last, so no input indexes
    // outside the table.
    EXPECT_EQ (Verb::FastSin::Get (-0.2), Verb::FastSin::data[0]);
    EXPECT_EQ (Verb::FastSin::Get (1.7), Verb::FastSin::data[32767]);
    EXPECT_EQ (Verb::FastSin::Get (std::nan ("")), Verb::FastSin::data[0]);
}

TEST_F (TablesBuilt, CurvesRunFromExactlyZeroToExactlyOne)
{
    for (const auto* table : { &ValueTables::Response2Dec, &ValueTables::Response3Dec, &ValueTables::Response4Oct })
    {
        EXPECT_EQ (table->front(), 0.0);
        EXPECT_EQ (table->back(), 1.0);
        EXPECT_EQ (ValueTables::Get (*table, 1.0), 1.0);
        // Strictly rising, so no two neighbouring entries are equal.
        for (size_t i = 1; i < table->size(); ++i)
            ASSERT_GT ((*table)[i], (*table)[i - 1]) << "rising at " << i;
    }
}

TEST_F (TablesBuilt, CurvesFollowTheirClosedForms)
{
    for (int i : { 1, 400, 1000, 2000, 3333, 3999 })
    {
        const double x = i / 4000.0;
        const auto index = static_cast<size_t> (i);
        // Each curve is normalised so that x = 0 gives 0 and x = 1 gives 1; Response2Dec spans two
        // decades, Response3Dec three, and Response4Oct four doublings.
        EXPECT_NEAR (ValueTables::Response2Dec[index], (std::pow (100.0, x) - 1.0) / 99.0, 1e-14) << i;
        EXPECT_NEAR (ValueTables::Response3Dec[index], (std::pow (1000.0, x) - 1.0) / 999.0, 1e-14) << i;
        EXPECT_NEAR (ValueTables::Response4Oct[index], (std::pow (2.0, 4.0 * x) - 1.0) / 15.0, 1e-14) << i;
    }
}

TEST_F (TablesBuilt, CurveLookupAtHalfReadsEntry2000)
{
    EXPECT_EQ (ValueTables::Get (ValueTables::Response2Dec, 0.5), ValueTables::Response2Dec[2000]);
    // At x = 0.5, (100^0.5 - 1) / 99 = (10 - 1) / 99 = 9 / 99, about 0.0909.
    EXPECT_DOUBLE_EQ (ValueTables::Get (ValueTables::Response2Dec, 0.5), 9.0 / 99.0);
    EXPECT_EQ (ValueTables::Get (ValueTables::Response2Dec, 1.5), 1.0);
    EXPECT_EQ (ValueTables::Get (ValueTables::Response2Dec, -1.0), 0.0);
}

// This test has no fixture, so the threads themselves may make the first call to Build.
TEST (ValueTablesBuild, ConcurrentFirstCallsSeeOneCompleteBuild)
{
    std::vector<std::thread> threads;
    // -1 marks a thread that never wrote its slot.
    std::vector<double> seen (8, -1.0);
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back (
            [&seen, t]
            {
                ValueTables::Build();
                // This reads 2.0 only if both tables are complete: the curve's last entry is 1,
                // and sine entry 8192 is 1.
                seen[t] = ValueTables::Response4Oct[4000] + Verb::FastSin::data[8192];
            });
    for (auto& thread : threads)
        thread.join();
    for (double value : seen)
        EXPECT_EQ (value, 2.0); // curve end 1 plus sin (pi / 2) = 1
}
