#pragma once

#include <cstdint>
#include <cstring>

/** The shaper records of the five saturation voicings: for each voicing three
    brightness variants, each fitted at four strengths. Read-only, static. */
namespace Delka::Saturation::Fits
{
inline constexpr int kNumVoicings = 5; // Luminescent, Iridescent, Radiant, Luster, Dark Essence
inline constexpr int kNumBrightness = 3; // dark, neutral, bright
inline constexpr int kNumBuckets = 4; // strengths of 25, 50, 75 and 100 %
inline constexpr int kRecordLength = 15; // floats per record

/** Slots of one record. */
enum Slot : int
{
    kPoleSlot = 0, // pre-filter pole p, 0 <= p < 1 (0: no pre-filter)
    kFirstCoefficient = 1, // slots 1..12 hold the polynomial's a0..a11
    kNumCoefficients = 12,
    kDegreeSlot = 13, // the polynomial's degree as an int's bit pattern; not read by the processing
    kLevelSlot = 14 // a level figure in dB carried with the record; not read by the processing
};

/** Strength (amount in percent) at which each bucket's record was made. */
extern const float PROCESS_BUCKETS[kNumBuckets];

/** Records indexed [voicing][brightness][bucket][slot]. */
extern const float FITS[kNumVoicings][kNumBrightness][kNumBuckets][kRecordLength];

/** The degree stored in a record's degree slot. */
inline int degreeOf (const float* record) noexcept
{
    std::int32_t degree = 0;
    std::memcpy (&degree, record + kDegreeSlot, sizeof (degree));
    return degree;
}
} // namespace Delka::Saturation::Fits
