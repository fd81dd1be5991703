#include "UpdateCache.h"

#include "BoundedJson.h"
#include "DownloadAddress.h"
#include "presets/FileReplacement.h"

#include <algorithm>
#include <limits>

namespace
{
/** A time member as a number; anything else, or a number no 64-bit count of
    milliseconds can hold, reads as 0 (never checked). */
juce::int64 readTime (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value);

    if (value.isDouble())
    {
        const auto ms = static_cast<double> (value);
        constexpr auto limit = 9.0e18; // ms: inside the 64-bit range, far beyond any date

        if (std::isfinite (ms) && std::abs (ms) < limit)
            return static_cast<juce::int64> (ms);
    }

    return 0;
}
} // namespace

juce::File UpdateCache::getCacheFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Selmo")
        .getChildFile ("update-cache.json");
}

bool UpdateCache::isFresh (juce::int64 lastCheckMs, juce::int64 nowMs)
{
    if (lastCheckMs == 0)
        return false;

    // The distance between the two times, taken in unsigned arithmetic: a
    // hand-edited time near either end of the 64-bit range would overflow a
    // signed subtraction, and the wrapped result could look fresh. The unsigned
    // difference of the larger minus the smaller is exact for any two values.
    const auto larger = std::max (nowMs, lastCheckMs);
    const auto smaller = std::min (nowMs, lastCheckMs);
    const auto distance = static_cast<juce::uint64> (larger) - static_cast<juce::uint64> (smaller);
    return distance <= static_cast<juce::uint64> (kLifetimeMs);
}

std::optional<UpdateCache::Entry> UpdateCache::read (const juce::File& file, const juce::String& downloadHost)
{
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (BoundedJson::kMaxBytes))
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return std::nullopt;

    const auto object = BoundedJson::parseObject (static_cast<const char*> (bytes.getData()), bytes.getSize());

    if (! BoundedJson::isJsonObject (object))
        return std::nullopt;

    Entry entry;
    entry.lastCheckMs = readTime (object["lastCheck"]);
    entry.status.checked = true;
    entry.status.currentVersion = SELMO_VERSION_STRING;
    entry.status.latestVersion = BoundedJson::textMember (object, "latestVersion");
    entry.status.updateUrl =
        DownloadAddress::keepIfTrusted (BoundedJson::textMember (object, "downloadUrl"), downloadHost);
    entry.status.changelog = BoundedJson::textMember (object, "changelog");
    return entry;
}

juce::String UpdateCache::toText (const Entry& entry)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("lastCheck", entry.lastCheckMs);
    object->setProperty ("updateAvailable", entry.status.updateAvailable);
    object->setProperty ("latestVersion", entry.status.latestVersion);
    object->setProperty ("downloadUrl", entry.status.updateUrl);
    object->setProperty ("changelog", entry.status.changelog);

    return juce::JSON::toString (juce::var (object),
                                 juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::multiLine));
}

bool UpdateCache::write (const juce::File& file, const Entry& entry, const selmo::TemporaryFileWriter& writer)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryOutputStream text;
    text.writeText (toText (entry), false, false, "\r\n");
    return selmo::replaceFileContents (file, text.getData(), text.getDataSize(), writer).wasOk();
}
