/*
 * A parameterised test of DownloadAddress::keepIfTrusted, which gives back the address unchanged
 * when it is an https address on the given host, and an empty string otherwise. The cases accept
 * any letter case in the scheme and host. They refuse plain http, hosts that only begin with the
 * trusted name, a trusted name placed before '@' or inside the path, an explicit port, spaces or
 * markup characters, other schemes, empty input, overlong input and an empty trusted host.
 */
#include "update/DownloadAddress.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* kTrustedHost = "www.maker.example";

struct AddressCase
{
    const char* url;
    // Whether keepIfTrusted must give the url back unchanged (true) or give an empty string
    // (false).
    bool kept;
};

// Google Test calls PrintTo to name a failing case, so the report shows the URL instead of raw
// struct bytes.
void PrintTo (const AddressCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class KeepIfTrusted : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (KeepIfTrusted, KeepsOnlyHttpsOnTheMakersHost)
{
    const auto kept = DownloadAddress::keepIfTrusted (GetParam().url, kTrustedHost);
    // A kept address is compared with the whole input, so the function must not normalise it; the
    // upper-case case has to come back still upper-case.
    EXPECT_EQ (kept, GetParam().kept ? juce::String (GetParam().url) : juce::String());
}

INSTANTIATE_TEST_SUITE_P (Addresses, KeepIfTrusted,
                          ::testing::Values (AddressCase { "https://www.maker.example/selmo/download", true },
                                             AddressCase { "HTTPS://WWW.Maker.Example/x?y=1#z", true },
                                             AddressCase { "https://www.maker.example", true },
                                             AddressCase { "http://www.maker.example/selmo", false },
                                             AddressCase { "https://www.maker.example.evil.test/", false },
                                             AddressCase { "https://www.maker.example@evil.test/", false },
                                             AddressCase { "https://evil.test/www.maker.example", false },
                                             AddressCase { "https://www.maker.example:8443/", false },
                                             AddressCase { "https://www.maker.example/a b", false },
                                             AddressCase { "https://www.maker.example/\"><script>", false },
                                             AddressCase { "javascript:alert(1)//https://www.maker.example/", false },
                                             AddressCase { "mailto:x@www.maker.example", false },
                                             AddressCase { "", false }));

TEST (KeepIfTrusted, RefusesOverlongAddressesAndAnEmptyHost)
{
    // The fixed prefix plus kMaxLength letters is longer than kMaxLength, however the limit is
    // measured.
    const auto longUrl =
        juce::String ("https://www.maker.example/") + juce::String::repeatedString ("a", DownloadAddress::kMaxLength);
    EXPECT_EQ (DownloadAddress::keepIfTrusted (longUrl, kTrustedHost), juce::String());
    // The address has an empty host and the trusted host is empty too; the two match as text, yet
    // the address must still be refused.
    EXPECT_EQ (DownloadAddress::keepIfTrusted ("https:///x", ""), juce::String());
}
} // namespace
