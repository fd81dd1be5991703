#pragma once

#include "reverb/SHA256.h"

#include <string>

namespace selmo::test
{
/** A digest as lower-case hexadecimal text, as the fixtures and the published test vectors write it. */
inline std::string digestText (const SHA256::Digest& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (auto byte : digest)
    {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}
} // namespace selmo::test
