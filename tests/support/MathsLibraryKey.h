#pragma once

#include "reverb/SHA256.h"
#include "support/DigestText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/** What a golden render's bits depend on beyond our own code: the CPU architecture and the
    last-place rounding of the C library's maths functions, which differs between libraries
    and, within one library, between the code paths it picks for a CPU (glibc's FMA paths,
    for instance). Golden fixtures record the key they were made under; their bits are
    compared only under the same key, their coarse levels everywhere. */
namespace maths_library_key
{
inline const char* architecture()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#else
    return "other";
#endif
}

/** Arguments spread evenly over [low, high], the same on every machine (integer steps, one
    product and one sum, each exactly rounded). */
inline std::vector<double> spread (double low, double high, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
    {
        // A fixed scramble of the steps, so that neighbouring arguments are not all alike.
        const auto step = static_cast<uint32_t> ((static_cast<uint64_t> (i) * 2654435761u) % uint64_t (count));
        values.push_back (low + (high - low) * (static_cast<double> (step) / count));
    }
    return values;
}

/** SHA-256 of what the maths functions that the signal code calls give for a few thousand
    fixed arguments each, in double and in float, as hex. */
inline std::string mathsLibraryDigest()
{
    constexpr int kCount = 4096;
    std::vector<uint8_t> bytes;
    const auto add = [&bytes] (auto value)
    {
        uint8_t raw[sizeof (value)];
        std::memcpy (raw, &value, sizeof (value));
        bytes.insert (bytes.end(), raw, raw + sizeof (value));
    };
    const auto wide = spread (-12.0, 12.0, kCount);
    const auto positive = spread (1.0e-6, 2.0e4, kCount);
    const auto unit = spread (0.0, 1.0, kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const double w = wide[size_t (i)], p = positive[size_t (i)], u = unit[size_t (i)];
        const float wf = static_cast<float> (w), pf = static_cast<float> (p), uf = static_cast<float> (u);
        for (double value : { std::sin (w), std::cos (w), std::tan (w), std::atan (w), std::tanh (w), std::exp (w),
                              std::exp2 (w), std::sinh (w), std::cosh (w), std::log (p), std::log10 (p), std::log2 (p),
                              std::pow (p, u * 4.0 - 2.0), std::pow (10.0, w), std::atan2 (w, u + 0.1) })
            add (value);
        for (float value : { std::sin (wf), std::cos (wf), std::tan (wf), std::atan (wf), std::tanh (wf), std::exp (wf),
                             std::exp2 (wf), std::log (pf), std::log10 (pf), std::log2 (pf),
                             std::pow (pf, uf * 4.0f - 2.0f), std::pow (10.0f, wf), std::atan2 (wf, uf + 0.1f) })
            add (value);
    }
    return selmo::test::digestText (SHA256::Hash (bytes.data(), bytes.size()));
}

/** The key golden fixtures record: architecture and maths library digest. */
inline std::string current() { return std::string (architecture()) + " " + mathsLibraryDigest(); }
} // namespace maths_library_key
