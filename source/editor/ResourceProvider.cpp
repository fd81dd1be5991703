#include "ResourceProvider.h"

#include <BinaryData.h>
#include <WebResourcePaths.h>

#include <utility>

juce::String ResourceProvider::normalisedPath (const juce::String& path)
{
    // The query never selects a file, only one leading slash belongs to the
    // provider root, and the root itself is the page.
    auto result = path.upToFirstOccurrenceOf ("?", false, false);

    if (result.startsWithChar ('/'))
        result = result.substring (1);

    return result.isEmpty() ? juce::String ("index.html") : result;
}

static_assert (WebResourcePaths::count == BinaryData::namedResourceListSize,
               "the path table and the resource table list the same files");

int ResourceProvider::indexOfPath (const juce::String& path)
{
    // Only the whole path selects a file: two files of the same name in
    // different folders are two resources.
    for (int i = 0; i < WebResourcePaths::count; ++i)
        if (path == WebResourcePaths::paths[i])
            return i;

    return -1;
}

juce::String ResourceProvider::resourceNameFor (const juce::String& path)
{
    const auto index = indexOfPath (normalisedPath (path));
    return index < 0 ? juce::String() : juce::String (BinaryData::namedResourceList[index]);
}

juce::String ResourceProvider::mimeTypeFor (const juce::String& fileName)
{
    // The page is UTF-8 and says so in its type: a web view that has no charset
    // from the response may decode it as windows-1252 before it reads the page's own.
    static constexpr std::pair<const char*, const char*> kTypes[] {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".json", "application/json" },
        { ".css", "text/css" },
        { ".woff2", "font/woff2" },
        { ".png", "image/png" },
        { ".svg", "image/svg+xml" },
    };

    for (const auto& [ending, type] : kTypes)
        if (fileName.endsWithIgnoreCase (ending))
            return type;

    return "application/octet-stream";
}

std::optional<juce::WebBrowserComponent::Resource> ResourceProvider::getResource (const juce::String& path)
{
    const auto name = resourceNameFor (path);

    if (name.isEmpty())
        return std::nullopt;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

    if (data == nullptr || size < 1)
        return std::nullopt;

    const auto* bytes = reinterpret_cast<const std::byte*> (data);
    return juce::WebBrowserComponent::Resource { std::vector<std::byte> (bytes, bytes + size),
                                                 mimeTypeFor (normalisedPath (path)) };
}
