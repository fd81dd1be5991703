/*
 * Checks the static FITS table, indexed by voicing, brightness and bucket, whose records hold
 * polynomial coefficients from kFirstCoefficient plus a pole slot and a level slot. allRecords
 * lists every index. One parameterised suite checks the shape of each stored record, and a second
 * sweeps Saturator::polynomial over a subset of records to check rise and sign. Plain tests check
 * ordering from bucket to bucket and pin the measured records to exact stored values.
 */
#include "dsp/SaturationFits.h"
#include "dsp/Saturator.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{
namespace Fits = Delka::Saturation::Fits;
using Delka::Saturation::Saturator;

struct RecordIndex
{
    int voicing, brightness, bucket;
};

// Indices must lie within the table's counts; the pointer is to the record's first slot.
const float* recordAt (const RecordIndex& r) { return Fits::FITS[r.voicing][r.brightness][r.bucket]; }

// Nested voicing, brightness, bucket, so the list holds kNumVoicings × kNumBrightness ×
// kNumBuckets entries.
std::vector<RecordIndex> allRecords()
{
    std::vector<RecordIndex> out;
    for (int v = 0; v < Fits::kNumVoicings; ++v)
        for (int b = 0; b < Fits::kNumBrightness; ++b)
            for (int k = 0; k < Fits::kNumBuckets; ++k)
                out.push_back ({ v, b, k });
    return out;
}

// The six records that are measured fits; they are carried exactly.
const std::set<std::tuple<int, int, int>> kMeasured { { 0, 0, 0 }, { 0, 0, 3 }, { 1, 1, 0 },
                                                      { 2, 0, 2 }, { 3, 0, 3 }, { 4, 2, 1 } };

bool isMeasured (const RecordIndex& r) { return kMeasured.count ({ r.voicing, r.brightness, r.bucket }) > 0; }

// Rows and columns the voicing choice can select: every explicit voicing with the
// neutral brightness, and Auto's four backgrounds.
bool isReachable (const RecordIndex& r)
{
    // Nine (voicing, brightness) pairs; buckets are not part of reachability.
    static const std::set<std::pair<int, int>> reachable { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 },
                                                           { 3, 2 }, { 0, 2 }, { 2, 0 }, { 4, 0 } };
    return reachable.count ({ r.voicing, r.brightness }) > 0;
}

// Every record a block can use (interpolation between two of them keeps both
// properties below, since it mixes their slopes with positive weights) and every
// authored record. One measured fit of the dark Luster folds back at full drive;
// no voicing choice selects it.
std::vector<RecordIndex> shapedRecords()
{
    // Keeps a record if its row is reachable or it is not measured. With the sets above, only
    // (0,0,0), (0,0,3), (3,0,3) and (4,2,1) are left out.
    std::vector<RecordIndex> out;
    for (const auto& r : allRecords())
        if (isReachable (r) || ! isMeasured (r))
            out.push_back (r);
    return out;
}

// Test names read like v2b0k2, so a failure points straight at a record.
std::string nameOf (const ::testing::TestParamInfo<RecordIndex>& info)
{
    return "v" + std::to_string (info.param.voicing) + "b" + std::to_string (info.param.brightness) + "k"
           + std::to_string (info.param.bucket);
}

class EveryRecord : public ::testing::TestWithParam<RecordIndex>
{
};

TEST_P (EveryRecord, KeepsTheTableForm)
{
    const auto& r = GetParam();
    const float* record = recordAt (r);
    const float* a = record + Fits::kFirstCoefficient;

    // The constant coefficient must be exactly zero, and a[1] must lie between 1.028 and 2.277.
    EXPECT_EQ (a[0], 0.0f);
    EXPECT_GE (a[1], 1.028f);
    EXPECT_LE (a[1], 2.277f);

    // Voicings 3 and 4 have degree 11; the others have 7 in buckets 0 and 1 and 9 above, so
    // voicing 1, bucket 3 expects 9.
    const int expectedDegree = r.voicing >= 3 ? 11 : (r.bucket < 2 ? 7 : 9);
    const int degree = Fits::degreeOf (record);
    EXPECT_EQ (degree, expectedDegree);
    EXPECT_NE (a[degree], 0.0f) << "the degree names the highest non-zero coefficient";
    for (int k = degree + 1; k < Fits::kNumCoefficients; ++k)
        EXPECT_EQ (a[k], 0.0f) << "a" << k;

    // Every voicing except 2 may have non-zero coefficients only at odd indices.
    if (r.voicing != 2)
    {
        for (int k = 2; k < Fits::kNumCoefficients; k += 2)
            EXPECT_EQ (a[k], 0.0f) << "only Radiant is asymmetric: a" << k;
    }

    const float pole = record[Fits::kPoleSlot];
    // A pole of exactly zero marks the rows without a pre-filter; SaturatorTest relies on voicing
    // 1 at brightness 1 being one of them.
    const bool unfiltered = (r.voicing == 0 && r.brightness == 2) || (r.voicing == 1 && r.brightness >= 1);
    if (unfiltered)
        EXPECT_EQ (pole, 0.0f);
    else
    {
        EXPECT_GE (pole, 0.025f);
        EXPECT_LE (pole, 0.85f);
    }

    EXPECT_GE (record[Fits::kLevelSlot], -63.1f);
    EXPECT_LE (record[Fits::kLevelSlot], -22.8f);
}

class ShapedRecord : public ::testing::TestWithParam<RecordIndex>
{
};

TEST_P (ShapedRecord, RisesMonotonicallyAndKeepsTheSignOverTheClipperRange)
{
    const float* a = recordAt (GetParam()) + Fits::kFirstCoefficient;
    // The sweep covers -0.9 to 0.9, the clipper's output range, in 1800 steps of 0.001. Each y is
    // computed from i rather than summed, so no rounding drift builds up.
    float previous = Saturator::polynomial (a, -0.9f);
    for (int i = 1; i <= 1800; ++i)
    {
        const float y = -0.9f + 0.001f * (float) i;
        const float value = Saturator::polynomial (a, y);
        ASSERT_GT (value, previous) << "at y = " << y;
        // A dead band of ±1e-4 around zero skips the sign check where the value is too close to
        // zero to judge.
        if (y > 1.0e-4f)
        {
            ASSERT_GT (value, 0.0f) << "at y = " << y;
        }
        else if (y < -1.0e-4f)
        {
            ASSERT_LT (value, 0.0f) << "at y = " << y;
        }
        previous = value;
    }
}

INSTANTIATE_TEST_SUITE_P (Fits, EveryRecord, ::testing::ValuesIn (allRecords()), nameOf);
INSTANTIATE_TEST_SUITE_P (Fits, ShapedRecord, ::testing::ValuesIn (shapedRecords()), nameOf);

TEST (SaturationFits, PolesNeverFallFromOneBucketToTheNext)
{
    // Uses GE, so the zero poles of unfiltered rows pass, and a pole may stay equal from one
    // bucket to the next but never drop.
    for (int v = 0; v < Fits::kNumVoicings; ++v)
        for (int b = 0; b < Fits::kNumBrightness; ++b)
            for (int k = 1; k < Fits::kNumBuckets; ++k)
                EXPECT_GE (Fits::FITS[v][b][k][Fits::kPoleSlot], Fits::FITS[v][b][k - 1][Fits::kPoleSlot])
                    << v << "," << b << "," << k;
}

TEST (SaturationFits, SmallSignalGainGrowsWithTheBucket)
{
    // Slot 2 is read directly as the small-signal gain and must rise strictly with every bucket.
    for (int v = 0; v < Fits::kNumVoicings; ++v)
        for (int b = 0; b < Fits::kNumBrightness; ++b)
            for (int k = 1; k < Fits::kNumBuckets; ++k)
                EXPECT_GT (Fits::FITS[v][b][k][2], Fits::FITS[v][b][k - 1][2]) << v << "," << b << "," << k;
}

TEST (SaturationFits, CarriesTheMeasuredRecordsExactly)
{
    // EXPECT_EQ compares floats exactly, so each literal must round to the very value stored in
    // the table, slot by slot over all 13 slots.
    const float radiant[] { 0.725f,      0.0f,       1.4131863f, 0.01643158f, -0.5745312f, 0.34912243f, 5.397568f,
                            -2.9390545f, -21.79122f, 4.973277f,  23.170876f,  0.0f,        0.0f };
    const float darkEssence[] { 0.3f, 0.0f,          1.4074496f, 0.0f,        0.020817492f, 0.0f,      -1.2623224f,
                                0.0f, 0.0136361085f, 0.0f,       -1.5792056f, 0.0f,         3.9774716f };
    for (int slot = 0; slot < 13; ++slot)
    {
        EXPECT_EQ (Fits::FITS[2][0][2][slot], radiant[slot]) << slot;
        EXPECT_EQ (Fits::FITS[4][2][1][slot], darkEssence[slot]) << slot;
    }
    EXPECT_EQ (Fits::FITS[2][0][2][Fits::kLevelSlot], -23.7896f);
    EXPECT_EQ (Fits::FITS[3][0][3][Fits::kFirstCoefficient + 11], -168.47623f);
    EXPECT_EQ (Fits::FITS[1][1][0][Fits::kLevelSlot], -63.0312f);
}
} // namespace
