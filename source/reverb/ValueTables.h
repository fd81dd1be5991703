#pragma once

#include <array>
#include <cstddef>

namespace DspLib
{
/** The three normalised response curves (0 at x = 0, exactly 1 at x = 1) that map a
    normalised reverb parameter onto its physical range, and the once-only build of all
    shared reverb tables. Read-only (any thread) after Build(). */
class ValueTables
{
public:
    static constexpr int kSize = 4001; // entries, x = i / 4000

    /** (100^x - 1) / 99: two decades. */
    static std::array<double, kSize> Response2Dec;
    /** (1000^x - 1) / 999: three decades. */
    static std::array<double, kSize> Response3Dec;
    /** (2^(4x) - 1) / 15: four octaves. */
    static std::array<double, kSize> Response4Oct;

    /** Reads a curve at x (0..1) by truncated index; values outside 0..1 read the end entries. */
    static double Get (const std::array<double, kSize>& table, double x) noexcept
    {
        const double position = x * 4000.999; // just below 4001, so x = 1 reads entry 4000
        if (! (position > 0.0))
            return table[0];
        if (position >= 4000.0)
            return table[kSize - 1];
        return table[static_cast<std::size_t> (position)];
    }

    /** Builds the sine table and the three curves exactly once per process; concurrent
        callers wait until the build is complete. */
    static void Build() noexcept;

private:
    static void FillCurves() noexcept;
};
} // namespace DspLib
