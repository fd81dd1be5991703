#pragma once

#include <array>
#include <cstddef>

namespace Verb
{
/** Process-wide sine table read without interpolation by the modulated delays and allpasses.
    Filled once by DspLib::ValueTables::Build(); read-only (any thread) afterwards. */
class FastSin
{
public:
    static constexpr int kSize = 32768; // entries over one period

    /** Entry i holds sin (i * 2 pi / kSize). */
    static std::array<double, kSize> data;

    /** Sine of a phase in cycles (0..1), by truncated lookup; out-of-range phases are held at the ends. */
    static double Get (double phase) noexcept
    {
        const double position = phase * 32767.99999; // just below kSize, so phase 1 reads the last entry
        if (! (position > 0.0))
            return data[0];
        if (position >= static_cast<double> (kSize - 1))
            return data[kSize - 1];
        return data[static_cast<std::size_t> (position)];
    }

    /** Fills the table; called once by the table build. */
    static void Fill() noexcept;
};
} // namespace Verb
