/*
 * Tests the update cache's file format and its freshness rule. Each file test runs under a
 * TemporaryHome, so the cache file lands in a throwaway home folder. The writing test checks the
 * exact bytes of a five-member JSON object. The reading tests check that key order does not
 * matter, that the download address must pass the host rule, that unusable files give no cache,
 * and that bad times fall back to zero. The freshness tests call isFresh directly with a cached
 * time and a current time, covering one lifetime on both sides and the ends of the 64-bit range.
 */
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// Named after the file: the test programs build several files in one unit.
namespace update_cache_test
{
constexpr const char* kCacheHost = "www.maker.example";
// Tied to the library's own lifetime, so the boundary cases below follow any change to it.
constexpr juce::int64 kCacheLifetime = UpdateCache::kLifetimeMs;
constexpr juce::int64 kNow = 1'800'000'000'000; // ms since 1970: a day in 2027

TEST (UpdateCache, LivesInSelmoInTheUsersConfigurationFolder)
{
    TemporaryHome home;
    // getCacheFile builds its path from HOME, so it must be called after TemporaryHome has set it;
    // comparing with home.folder shows the path follows the variable.
    EXPECT_EQ (UpdateCache::getCacheFile(), home.folder.getChildFile (".config/Selmo/update-cache.json"));
}

TEST (UpdateCache, WritesFiveMembersInOrderWithCrLfAndNoFinalLineEnd)
{
    TemporaryHome home;
    UpdateCache::Entry entry;
    entry.lastCheckMs = kNow;
    entry.status.updateAvailable = true;
    entry.status.latestVersion = "1.0.2";
    entry.status.updateUrl = "https://www.maker.example/dl";
    // The newline and the quotes must come out as JSON escapes in the expected bytes below.
    entry.status.changelog = "Line one\nLine \"two\"";

    const auto file = UpdateCache::getCacheFile();
    ASSERT_TRUE (UpdateCache::write (file, entry));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Exact bytes: two-space indent, CR LF between lines, the members in this order and nothing
    // after the closing brace. The status field updateUrl is stored under the key downloadUrl.
    const std::string expected = "{\r\n"
                                 "  \"lastCheck\": 1800000000000,\r\n"
                                 "  \"updateAvailable\": true,\r\n"
                                 "  \"latestVersion\": \"1.0.2\",\r\n"
                                 "  \"downloadUrl\": \"https://www.maker.example/dl\",\r\n"
                                 "  \"changelog\": \"Line one\\nLine \\\"two\\\"\"\r\n"
                                 "}";
    EXPECT_EQ (bytes.toString().toStdString(), expected);
}

TEST (UpdateCache, ReadsKeysInAnyOrderAndIgnoresOthers)
{
    TemporaryHome home;
    const auto file = UpdateCache::getCacheFile();
    file.getParentDirectory().createDirectory();
    // The keys come in a different order from the writer's, and an unknown member holds an array;
    // both must be tolerated rather than make the file unusable.
    file.replaceWithText (R"({"extra": [1, 2], "changelog": "notes", "downloadUrl": "https://www.maker.example/x",
                             "updateAvailable": false, "latestVersion": "1.2.0", "lastCheck": 12345})");

    const auto entry = UpdateCache::read (file, kCacheHost);
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->lastCheckMs, 12345);
    EXPECT_TRUE (entry->status.checked);
    // currentVersion is not in the file: read fills it from the build's version string and marks
    // the status as checked.
    EXPECT_EQ (entry->status.currentVersion, SELMO_VERSION_STRING);
    EXPECT_EQ (entry->status.latestVersion, "1.2.0");
    EXPECT_EQ (entry->status.updateUrl, "https://www.maker.example/x");
    EXPECT_EQ (entry->status.changelog, "notes");
}

TEST (UpdateCache, ReadsBackWhatItWrote)
{
    TemporaryHome home;
    UpdateCache::Entry written;
    written.lastCheckMs = kNow;
    written.status.latestVersion = "3.0.0";
    written.status.updateUrl = "https://www.maker.example/new";
    // Bytes beyond ASCII and a CR LF pair must come back unchanged through escaping and parsing.
    written.status.changelog = "\xe6\x96\xb0\r\nline";

    const auto file = UpdateCache::getCacheFile();
    ASSERT_TRUE (UpdateCache::write (file, written));
    const auto read = UpdateCache::read (file, kCacheHost);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->lastCheckMs, written.lastCheckMs);
    EXPECT_EQ (read->status.latestVersion, written.status.latestVersion);
    EXPECT_EQ (read->status.updateUrl, written.status.updateUrl);
    EXPECT_EQ (read->status.changelog, written.status.changelog);
}

TEST (UpdateCache, ADownloadAddressOffTheMakersHostIsDropped)
{
    TemporaryHome home;
    const auto file = UpdateCache::getCacheFile();
    file.getParentDirectory().createDirectory();

    // Each address fails the host rule in its own way: plain http on the right host, https on
    // another host, and a non-http scheme. Only the address is dropped, so latestVersion still
    // reads.
    for (const auto* url : { "http://www.maker.example/x", "https://elsewhere.test/x", "javascript:alert(1)" })
    {
        file.replaceWithText (juce::String (R"({"lastCheck": 1, "latestVersion": "9.0.0", "downloadUrl": ")") + url
                              + "\"}");
        const auto entry = UpdateCache::read (file, kCacheHost);
        ASSERT_TRUE (entry.has_value()) << url;
        EXPECT_EQ (entry->status.updateUrl, "") << url;
        EXPECT_EQ (entry->status.latestVersion, "9.0.0") << url;
    }
}

TEST (UpdateCache, UnusableFilesReadAsNoCache)
{
    TemporaryHome home;
    const auto file = UpdateCache::getCacheFile();
    EXPECT_FALSE (UpdateCache::read (file, kCacheHost).has_value()); // missing

    file.createDirectory(); // a folder in its place
    EXPECT_FALSE (UpdateCache::read (file, kCacheHost).has_value());
    // Removing the folder lets its parent be created and the text files below be written at the
    // same path.
    file.deleteRecursively();

    file.getParentDirectory().createDirectory();
    // Thirty thousand nested arrays under one key must give no cache rather than an entry.
    const std::string deep = "{\"a\": " + std::string (30000, '[') + std::string (30000, ']') + "}";

    // Each text must read as no cache. The last is well-formed JSON of some seventy thousand
    // characters, so its size alone must make it unusable.
    for (const auto& text :
         std::vector<std::string> { "", "[]", "12", "{broken", deep, "{\"a\": \"" + std::string (70000, 'x') + "\"}" })
    {
        file.replaceWithData (text.data(), text.size());
        // Only the first 20 characters are printed on failure, so the long texts do not flood the
        // log.
        EXPECT_FALSE (UpdateCache::read (file, kCacheHost).has_value()) << text.substr (0, 20);
    }
}

TEST (UpdateCache, AnUnreadableTimeCountsAsNeverChecked)
{
    TemporaryHome home;
    const auto file = UpdateCache::getCacheFile();
    file.getParentDirectory().createDirectory();

    // Integers past 64 bits read as doubles far beyond any date.
    for (const auto* time : { "\"yesterday\"", "1e300", "-1e300", "null", "[1]", "9223372036854775808",
                              "-9223372036854775809", "18446744073709551616", "-100000000000000000000000000000" })
    {
        // A bad time still yields an entry, with lastCheckMs 0, which isFresh treats as never
        // checked. Only the time is discarded, not the file.
        file.replaceWithText (juce::String ("{\"lastCheck\": ") + time + ", \"latestVersion\": \"1.0.2\"}");
        const auto entry = UpdateCache::read (file, kCacheHost);
        ASSERT_TRUE (entry.has_value()) << time;
        EXPECT_EQ (entry->lastCheckMs, 0) << time;
    }

    // A missing lastCheck behaves like an unreadable one.
    file.replaceWithText (R"({"latestVersion": "1.0.2"})");
    EXPECT_EQ (UpdateCache::read (file, kCacheHost)->lastCheckMs, 0);
}

TEST (UpdateCache, TheLowestSixtyFourBitTimeReadsExactlyAndIsStale)
{
    TemporaryHome home;
    const auto file = UpdateCache::getCacheFile();
    file.getParentDirectory().createDirectory();
    // The lowest 64-bit integer fits exactly, unlike the values one step beyond either end in the
    // previous test, so it must be read as that integer.
    file.replaceWithText (R"({"lastCheck": -9223372036854775808, "latestVersion": "1.0.2"})");

    const auto entry = UpdateCache::read (file, kCacheHost);
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->lastCheckMs, std::numeric_limits<juce::int64>::min());
    // kNow minus this time overflows a signed 64-bit number, yet isFresh must still report it
    // stale.
    EXPECT_FALSE (UpdateCache::isFresh (entry->lastCheckMs, kNow));
}

// The age is negative when the cached time lies ahead of now.
struct FreshCase
{
    juce::int64 ageMs; // now minus the cached time
    bool fresh;
};

static void PrintTo (const FreshCase& c, std::ostream* os) { *os << "age " << c.ageMs << " ms"; }

class CacheFreshness : public ::testing::TestWithParam<FreshCase>
{
};

TEST_P (CacheFreshness, AtMostADayOldAndAtMostADayAhead)
{
    // An age of -kCacheLifetime puts the cached time one lifetime after kNow.
    EXPECT_EQ (UpdateCache::isFresh (kNow - GetParam().ageMs, kNow), GetParam().fresh);
}

// Both boundaries are inclusive: exactly one lifetime behind or ahead is fresh, and one
// millisecond more is stale. A hundred lifetimes ahead checks a far-future time.
INSTANTIATE_TEST_SUITE_P (Ages, CacheFreshness,
                          ::testing::Values (FreshCase { 0, true }, FreshCase { kCacheLifetime - 1, true },
                                             FreshCase { kCacheLifetime, true },
                                             FreshCase { kCacheLifetime + 1, false },
                                             FreshCase { -kCacheLifetime, true },
                                             FreshCase { -kCacheLifetime - 1, false },
                                             FreshCase { -100 * kCacheLifetime, false }));

// Zero means never checked, so it is stale even though a difference of 1 ms lies well inside a
// lifetime.
TEST (CacheFreshness, NeverCheckedIsNeverFresh) { EXPECT_FALSE (UpdateCache::isFresh (0, 1)); }

// A hand-edited time at the ends of the 64-bit range: the difference from now does not
// fit a signed 64-bit number (the sanitizer build reports the overflow), and wrapped
// around it would land within a day. Every such time is stale.
TEST (CacheFreshness, TimesAtTheEndsOfTheRangeAreStale)
{
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    constexpr auto highest = std::numeric_limits<juce::int64>::max();
    // Each pair is a cached time and a current time whose difference overflows or lies far outside
    // a lifetime.
    const std::pair<juce::int64, juce::int64> times[] {
        { lowest, kNow }, { lowest, highest }, { lowest + 1, highest }, { highest, lowest },
        { highest, -1 },  { highest, kNow },   { lowest, -1 },
    };
    for (const auto& [lastCheck, now] : times)
        EXPECT_FALSE (UpdateCache::isFresh (lastCheck, now)) << lastCheck << " at " << now;

    // Equal extreme times differ by zero, and lowest + 1 plus one lifetime sits on the inclusive
    // boundary, so the ends of the range are not rejected outright.
    EXPECT_TRUE (UpdateCache::isFresh (highest, highest));
    EXPECT_TRUE (UpdateCache::isFresh (lowest + 1, lowest + 1 + kCacheLifetime));
}
} // namespace update_cache_test
