/*
 * Checks ResourceProvider against the files the build embeds. getResource must return a file's
 * exact bytes and MIME type only for its full path, with any query ignored and an empty or bare
 * path meaning index.html; every other path must find nothing. Further tests pin the table tying
 * each web path to its BinaryData name, the MIME type chosen by file ending, and the BinaryData
 * lookup itself, down to the logo's PNG header. Expected bytes come from the build-tree folder
 * named by SELMO_WEB_RESOURCES_DIR.
 */
#include "editor/ResourceProvider.h"

#include <BinaryData.h>
#include <WebResourcePaths.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** The files the build embedded, as gathered in the build tree. */
juce::File builtResource (const juce::String& relativePath)
{
    return juce::File (SELMO_WEB_RESOURCES_DIR).getChildFile (relativePath);
}

juce::MemoryBlock fileBytes (const juce::String& relativePath)
{
    juce::MemoryBlock block;
    // This is EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void. A file that fails to load leaves the block empty, so the caller's size check
    // fails next.
    EXPECT_TRUE (builtResource (relativePath).loadFileAsData (block)) << relativePath;
    return block;
}

struct ResourceCase
{
    const char* path;
    const char* servedFile; // relative to the resource folder, or nullptr for no resource
    const char* mimeType;
};

void PrintTo (const ResourceCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class ResourcePaths : public ::testing::TestWithParam<ResourceCase>
{
};
} // namespace

TEST_P (ResourcePaths, ServesTheMatchingFileWithItsType)
{
    const auto& c = GetParam();
    const auto resource = ResourceProvider::getResource (c.path);

    // A null file means the path must find nothing; the case's MIME type is then never read.
    if (c.servedFile == nullptr)
    {
        EXPECT_FALSE (resource.has_value());
        return;
    }

    ASSERT_TRUE (resource.has_value());
    EXPECT_EQ (resource->mimeType, juce::String (c.mimeType));
    const auto expected = fileBytes (c.servedFile);
    // Sizes are asserted first so that memcmp never reads past the end of the shorter buffer.
    ASSERT_EQ (resource->data.size(), expected.getSize());
    EXPECT_EQ (std::memcmp (resource->data.data(), expected.getData(), expected.getSize()), 0);
}

// The first cases show that an empty path, a bare slash and a bare query all serve index.html, and
// that a query after any file is dropped before lookup.
INSTANTIATE_TEST_SUITE_P (
    Requests, ResourcePaths,
    ::testing::Values (
        ResourceCase { "/", "index.html", "text/html; charset=utf-8" },
        ResourceCase { "", "index.html", "text/html; charset=utf-8" },
        ResourceCase { "/?v=2", "index.html", "text/html; charset=utf-8" },
        ResourceCase { "?", "index.html", "text/html; charset=utf-8" },
        ResourceCase { "/index.html", "index.html", "text/html; charset=utf-8" },
        ResourceCase { "/index.js?x=1", "index.js", "text/javascript" },
        ResourceCase { "/check_native_interop.js", "check_native_interop.js", "text/javascript" },
        ResourceCase { "/assets/Comfortaa.woff2", "assets/Comfortaa.woff2", "font/woff2" },
        ResourceCase { "/assets/MuseoModerno.woff2?cache=1", "assets/MuseoModerno.woff2", "font/woff2" },
        ResourceCase { "/assets/delka-logo.png", "assets/delka-logo.png", "image/png" },
        // only the whole path finds a file, never its name in another folder
        ResourceCase { "/Comfortaa.woff2", nullptr, nullptr }, ResourceCase { "/deep/er/index.js", nullptr, nullptr },
        ResourceCase { "/assets/index.html", nullptr, nullptr }, ResourceCase { "//index.html", nullptr, nullptr },
        ResourceCase { "/../index.html", nullptr, nullptr }, ResourceCase { "/INDEX.HTML", nullptr, nullptr },
        ResourceCase { "/Index.js", nullptr, nullptr }, ResourceCase { "/assets/", nullptr, nullptr },
        ResourceCase { "/missing.css", nullptr, nullptr }, ResourceCase { "/index_html", nullptr, nullptr },
        ResourceCase { "/assets/delka-logo.png/", nullptr, nullptr },
        ResourceCase { "/assets/Comfortaa-OFL.txt", nullptr, nullptr }));

TEST (ResourceProvider, PathsMapToResourceNamesInTableOrder)
{
    const char* paths[] = { "index.html",
                            "index.js",
                            "check_native_interop.js",
                            "assets/MuseoModerno.woff2",
                            "assets/Comfortaa.woff2",
                            "assets/delka-logo.png" };
    const char* names[] = { "index_html",         "index_js",        "check_native_interop_js",
                            "MuseoModerno_woff2", "Comfortaa_woff2", "delkalogo_png" };

    // Guards the fixed loop bound below; with any other resource count, the arrays would no longer
    // line up.
    ASSERT_EQ (BinaryData::namedResourceListSize, 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_STREQ (WebResourcePaths::paths[i], paths[i]);
        // BinaryData's original file names carry no folder, so only the part after the last slash
        // is compared.
        EXPECT_EQ (juce::String (paths[i]).fromLastOccurrenceOf ("/", false, false),
                   juce::String (BinaryData::originalFilenames[i]));
        EXPECT_STREQ (BinaryData::namedResourceList[i], names[i]);
        // In this table a resource name drops the folder and any hyphen and turns the dot into an
        // underscore, so assets/Comfortaa.woff2 becomes Comfortaa_woff2.
        EXPECT_EQ (ResourceProvider::resourceNameFor (paths[i]), juce::String (names[i]));
    }
}

struct MimeCase
{
    const char* fileName;
    const char* mimeType;
};

class MimeTypes : public ::testing::TestWithParam<MimeCase>
{
};

TEST_P (MimeTypes, ByEndingIgnoringCase)
{
    EXPECT_EQ (ResourceProvider::mimeTypeFor (GetParam().fileName), juce::String (GetParam().mimeType));
}

// Only the ending decides, and case is ignored: .mjs is served as JavaScript, while .htm, a
// missing ending or an empty name falls back to application/octet-stream.
INSTANTIATE_TEST_SUITE_P (
    Endings, MimeTypes,
    ::testing::Values (MimeCase { "a.html", "text/html; charset=utf-8" },
                       MimeCase { "A.HTML", "text/html; charset=utf-8" }, MimeCase { "x/y.js", "text/javascript" },
                       MimeCase { "s.css", "text/css" }, MimeCase { "m/main.mjs", "text/javascript" },
                       MimeCase { "d.JSON", "application/json" }, MimeCase { "f.WOFF2", "font/woff2" },
                       MimeCase { "l.png", "image/png" }, MimeCase { "i.svg", "image/svg+xml" },
                       MimeCase { "index.htm", "application/octet-stream" },
                       MimeCase { "noext", "application/octet-stream" }, MimeCase { "", "application/octet-stream" }));

TEST (BinaryDataLookup, EachResourceIsItsFileComplete)
{
    const std::pair<const char*, const char*> resources[] {
        { "index_html", "index.html" },
        { "index_js", "index.js" },
        { "check_native_interop_js", "check_native_interop.js" },
        { "MuseoModerno_woff2", "assets/MuseoModerno.woff2" },
        { "Comfortaa_woff2", "assets/Comfortaa.woff2" },
        { "delkalogo_png", "assets/delka-logo.png" },
    };

    for (const auto& [name, file] : resources)
    {
        // Starting at -1 means a lookup that never writes the size fails the size check.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (name, size);
        const auto expected = fileBytes (file);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize()) << name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << name;
    }
}

TEST (BinaryDataLookup, PageBeginsWithItsDoctype)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("index_html", size);
    ASSERT_NE (data, nullptr);
    // Fifteen bytes is exactly the length of the doctype, so the page must begin with it, with no
    // byte of any kind before it.
    EXPECT_EQ (juce::String::fromUTF8 (data, 15), "<!DOCTYPE html>");
}

TEST (BinaryDataLookup, FileNamesAndEmptyNamesFindNothing)
{
    // Lookup goes by resource name only and is case-sensitive, so file names, an empty name and an
    // upper-case name all miss.
    for (const char* name : { "index.html", "", "delka-logo.png", "INDEX_HTML" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        // A miss must also reset the size from -1 to 0.
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (BinaryDataLookup, LogoIsA329By298RgbaPng)
{
    int size = 0;
    const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource ("delkalogo_png", size));
    // The 8-byte signature plus the IHDR chunk (length, type, 13 data bytes and CRC) make 33
    // bytes, so the reads below, up to byte 25, stay inside the data.
    ASSERT_GT (size, 33); // signature and header chunk
    // Reads a big-endian 32-bit value, the byte order PNG uses for the IHDR width and height at
    // offsets 16 and 20.
    const auto be32 = [data] (int at)
    { return (uint32_t) data[at] << 24 | (uint32_t) data[at + 1] << 16 | (uint32_t) data[at + 2] << 8 | data[at + 3]; };
    EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ (be32 (16), 329u); // width, px
    EXPECT_EQ (be32 (20), 298u); // height, px
    EXPECT_EQ (data[24], 8); // bits per channel
    EXPECT_EQ (data[25], 6); // colour type: RGBA
}
