/*
 * Fills three lookup curves of 4001 entries sampled at x = i / 4000 and rescales each so that
 * entry 0 is exactly 0 and entry 4000 exactly 1. Build runs the sine-table fill and then this
 * curve fill once per process, through one shared once_flag.
 */
#include "ValueTables.h"

#include "FastSin.h"

#include <cmath>
#include <mutex>

namespace DspLib
{
std::array<double, ValueTables::kSize> ValueTables::Response2Dec {};
std::array<double, ValueTables::kSize> ValueTables::Response3Dec {};
std::array<double, ValueTables::kSize> ValueTables::Response4Oct {};

namespace
{
    void normalise (std::array<double, ValueTables::kSize>& table, double start) noexcept
    {
        for (size_t i = 1; i < table.size(); ++i)
            table[i] = (table[i] - start) / (1.0 - start);
        table[0] = 0.0;
    }
} // namespace

void ValueTables::FillCurves() noexcept
{
    constexpr int kLast = kSize - 1;
    for (int i = 0; i < kLast; ++i)
    {
        const double x = i / 4000.0;
        const auto index = static_cast<size_t> (i);
        Response2Dec[index] = std::pow (100.0, x) / 100.0;
        Response3Dec[index] = std::pow (1000.0, x) / 1000.0;
        Response4Oct[index] = (std::pow (2.0, 4.0 * x) - 1.0) * 0.0625 + 0.0625; // 0.0625 = 1/16
    }
    // The last entry is set to 1 rather than computed, so that normalise divides (1 - start) by
    // itself and it stays exactly 1.
    Response2Dec[kLast] = 1.0;
    Response3Dec[kLast] = 1.0;
    Response4Oct[kLast] = 1.0;

    // Response2Dec starts at 0.01, so (100^x/100 - 0.01) / 0.99 becomes (100^x - 1) / 99.
    normalise (Response2Dec, Response2Dec[0]);
    normalise (Response3Dec, Response3Dec[0]);
    normalise (Response4Oct, Response4Oct[0]);
}

void ValueTables::Build() noexcept
{
    static std::once_flag tablesReady;
    std::call_once (tablesReady,
                    []
                    {
                        Verb::FastSin::Fill();
                        FillCurves();
                    });
}
} // namespace DspLib
