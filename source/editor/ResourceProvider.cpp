#include "ResourceProvider.h"

#include <BinaryData.h>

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

int ResourceProvider::indexOfFileName (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
            return i;

    return -1;
}

juce::String ResourceProvider::resourceNameFor (const juce::String& path)
{
    const auto fileName = normalisedPath (path);
    auto index = indexOfFileName (fileName);

    if (index < 0)
    {
        const auto lastComponent = fileName.fromLastOccurrenceOf ("/", false, false);

        if (lastComponent.isNotEmpty() && lastComponent != fileName)
            index = indexOfFileName (lastComponent);
    }

    return index < 0 ? juce::String() : juce::String (BinaryData::namedResourceList[index]);
}

juce::String ResourceProvider::mimeTypeFor (const juce::String& fileName)
{
    static constexpr std::pair<const char*, const char*> kTypes[] {
        { ".html", "text/html" },   { ".js", "text/javascript" }, { ".css", "text/css" },
        { ".woff2", "font/woff2" }, { ".png", "image/png" },      { ".svg", "image/svg+xml" },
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
