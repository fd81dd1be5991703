#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

/** A coarse picture of a render that holds across maths libraries and CPU architectures, where
    its bits do not: the level of each channel in a few bands, per time slice, in dB. A change
    in the last place of some coefficient moves these by far less than a thousandth of a dB; a
    change of sound (a longer decay, a brighter filter, a moved delay) moves some of them by
    more. */
namespace band_levels
{
constexpr double kSliceSeconds = 0.1;
constexpr double kFloorDb = -120.0; // levels below this count as silence
constexpr double kToleranceDb = 0.001; // above the floor
constexpr double kSplitsHz[] = { 250.0, 2000.0, 8000.0 }; // four bands
constexpr int kBands = 4;

/** Two one-pole low-passes in a row: gentle, but each band then has its own say. */
struct LowPass
{
    double coefficient, first = 0.0, second = 0.0;
    LowPass (double hz, double rate) : coefficient (1.0 - std::exp (-2.0 * 3.141592653589793 * hz / rate)) {}
    double next (double x)
    {
        first += coefficient * (x - first);
        second += coefficient * (first - second);
        return second;
    }
};

/** Per slice, per channel, per band (lowest first): the mean-square level in dB, floored. */
inline std::vector<double> levelsOf (const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    const auto sliceLength = static_cast<size_t> (std::lround (kSliceSeconds * rate));
    std::vector<double> levels;
    std::vector<LowPass> filters[2];
    for (auto& channel : filters)
        for (double hz : kSplitsHz)
            channel.emplace_back (hz, rate);

    for (size_t start = 0; start + sliceLength <= left.size(); start += sliceLength)
    {
        double energy[2][kBands] = {};
        for (size_t i = start; i < start + sliceLength; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const double x = c == 0 ? left[i] : right[i];
                double below = 0.0;
                for (int b = 0; b < kBands; ++b)
                {
                    const double lowPassed = b < kBands - 1 ? filters[c][size_t (b)].next (x) : x;
                    const double band = lowPassed - below;
                    energy[c][b] += band * band;
                    below = lowPassed;
                }
            }
        for (auto& channel : energy)
            for (double e : channel)
                levels.push_back (std::max (kFloorDb, 10.0 * std::log10 (e / double (sliceLength) + 1.0e-30)));
    }
    return levels;
}

inline std::string toText (const std::vector<double>& levels)
{
    std::string text;
    char number[32];
    for (double level : levels)
    {
        std::snprintf (number, sizeof (number), "%s%.4f", text.empty() ? "" : " ", level);
        text += number;
    }
    return text;
}

inline std::vector<double> fromText (const std::string& text)
{
    std::istringstream words (text);
    std::vector<double> levels;
    for (double level = 0.0; words >> level;)
        levels.push_back (level);
    return levels;
}

/** Empty when the levels agree within the tolerance, else where and how they differ first. */
inline std::string firstDifference (const std::vector<double>& levels, const std::vector<double>& recorded)
{
    if (levels.size() != recorded.size())
        return "there are " + std::to_string (levels.size()) + " levels, recorded " + std::to_string (recorded.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const bool bothSilent = levels[i] <= kFloorDb + 1.0 && recorded[i] <= kFloorDb + 1.0;
        if (! bothSilent && std::abs (levels[i] - recorded[i]) > kToleranceDb)
        {
            const auto perSlice = size_t (2 * kBands);
            std::ostringstream where;
            where << "slice " << i / perSlice << (i % perSlice < size_t (kBands) ? " left" : " right") << " band "
                  << i % size_t (kBands) << ": " << levels[i] << " dB, recorded " << recorded[i] << " dB";
            return where.str();
        }
    }
    return {};
}
} // namespace band_levels
