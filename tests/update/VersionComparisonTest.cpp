/*
 * Tests the version parser and the version comparison with tables of cases. Parsing reads the
 * first three dot-separated parts the way atoi reads numbers. Leading whitespace and signs are
 * taken, trailing text and any fourth part are ignored, and fewer than three parts fail.
 * isNewerVersion is checked against a fixed current version of 1.0.1.
 */
#include "update/VersionComparison.h"

#include <gtest/gtest.h>

namespace
{
struct ParseCase
{
    const char* text;
    bool parsed;
    int major, minor, patch; // expected outputs; -1 stays when not parsed
};

void PrintTo (const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseVersion : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseVersion, ReadsTheFirstThreePartsLikeAtoi)
{
    const auto& c = GetParam();
    int major = -1, minor = -1, patch = -1;

    EXPECT_EQ (VersionComparison::parseVersion (c.text, major, minor, patch), c.parsed);
    EXPECT_EQ (major, c.major);
    EXPECT_EQ (minor, c.minor);
    EXPECT_EQ (patch, c.patch);
}

// "v1.2.3" gives 0 for the major part because reading stops at the letter. In "1..3" the empty
// part reads as 0. The part 99999999999 is expected to clamp to 2147483647.
INSTANTIATE_TEST_SUITE_P (
    Texts, ParseVersion,
    ::testing::Values (ParseCase { "1.2.3", true, 1, 2, 3 }, ParseCase { "1.2", false, -1, -1, -1 },
                       ParseCase { "1.2.3.4", true, 1, 2, 3 }, ParseCase { "1..3", true, 1, 0, 3 },
                       ParseCase { "v1.2.3", true, 0, 2, 3 }, ParseCase { "1.0.1-beta", true, 1, 0, 1 },
                       ParseCase { " +2.-1.7x", true, 2, -1, 7 },
                       ParseCase { "99999999999.0.0", true, 2147483647, 0, 0 }, ParseCase { "", false, -1, -1, -1 }));

struct NewerCase
{
    const char* latest;
    bool newer;
};

void PrintTo (const NewerCase& c, std::ostream* os) { *os << '"' << c.latest << '"'; }

class IsNewerVersion : public ::testing::TestWithParam<NewerCase>
{
};

TEST_P (IsNewerVersion, ComparesNumbersAgainstTheProductVersion)
{
    EXPECT_EQ (VersionComparison::isNewerVersion ("1.0.1", GetParam().latest), GetParam().newer);
}

// 1.0.10 must beat 1.0.1 by number rather than as text, and a two-part latest version is never
// newer.
INSTANTIATE_TEST_SUITE_P (Latest, IsNewerVersion,
                          ::testing::Values (NewerCase { "1.0.2", true }, NewerCase { "1.1.0", true },
                                             NewerCase { "2.0.0", true }, NewerCase { "1.0.10", true },
                                             NewerCase { "1.0.1", false }, NewerCase { "1.0.0", false },
                                             NewerCase { "0.9.9", false }, NewerCase { "1.1", false },
                                             NewerCase { "", false }));

TEST (IsNewerVersion, AnUnreadableCurrentVersionNeverReportsAnUpdate)
{
    EXPECT_FALSE (VersionComparison::isNewerVersion ("1.0", "9.9.9"));
}
} // namespace
