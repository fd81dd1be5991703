#pragma once

#include "update/UpdateCache.h"
#include "update/UpdateEndpoint.h"

/** The latest release that the web view tests' cache names. */
inline constexpr const char* kCachedLatestVersion = "1.0.2";

/** Writes a cache checked just now, so that the editors' update checks answer
    from it instead of asking the maker's server. */
inline void writeFreshUpdateCache()
{
    UpdateCache::Entry entry;
    entry.lastCheckMs = juce::Time::currentTimeMillis();
    entry.status.latestVersion = kCachedLatestVersion;
    entry.status.updateUrl = "https://" + UpdateEndpoint::makersServer().downloadHost + "/selmo/download";
    UpdateCache::write (UpdateCache::getCacheFile(), entry);
}
