/*
 * Keeps the last known update status. Construction loads the cache; checkForUpdateAsync either
 * posts the cached status or starts an UpdateRequest whose answer is posted back to completeCheck,
 * which stores it, stamps the time, saves the cache and calls the callback. Every posted message
 * checks the shared aliveFlag first, so messages still queued after destruction do nothing.
 */
#include "UpdateChecker.h"

#include "UpdateCache.h"
#include "VersionComparison.h"

#include <juce_events/juce_events.h>

UpdateChecker::UpdateChecker()
    : UpdateChecker (UpdateEndpoint::makersServer(), [] { return juce::Time::currentTimeMillis(); })
{
}

UpdateChecker::UpdateChecker (UpdateEndpoint e, Clock c) : endpoint (std::move (e)), clock (std::move (c))
{
    status.currentVersion = SELMO_VERSION_STRING;
    loadCache();
}

UpdateChecker::~UpdateChecker()
{
    // Cleared before the request is joined, so an answer the thread has already posted is dropped.
    aliveFlag->store (false);
    request.reset(); // cancels and joins
}

void UpdateChecker::checkForUpdateAsync (Callback callback)
{
    // lastCheckMs stays 0 without a readable cache, which is never fresh, so a first run always
    // asks.
    if (! UpdateCache::isFresh (lastCheckMs, clock()))
    {
        performCheck (std::move (callback));
        return;
    }

    if (callback == nullptr)
        return;

    juce::MessageManager::callAsync (
        [alive = aliveFlag, callback = std::move (callback), cached = status]
        {
            if (alive->load())
                callback (cached);
        });
}

void UpdateChecker::performCheck (Callback callback)
{
    auto data = std::make_shared<CheckData>();
    data->callback = std::move (callback);
    data->owner = this;

    auto deliver = [alive = aliveFlag, data] (const UpdateStatus& result)
    {
        juce::MessageManager::callAsync (
            [alive, data, result]
            {
                if (alive->load())
                    data->owner->completeCheck (result, data->callback);
            });
    };

    // A second check cancels a first one that is still waiting for the server.
    request = std::make_unique<UpdateRequest> (endpoint, std::move (deliver));

    if (! request->start())
        request.reset();
}

void UpdateChecker::completeCheck (const UpdateStatus& result, const Callback& callback)
{
    status = result;
    lastCheckMs = clock();
    saveCache();

    if (callback != nullptr)
        callback (status);
}

void UpdateChecker::loadCache()
{
    const auto entry = UpdateCache::read (UpdateCache::getCacheFile(), endpoint.downloadHost);

    if (! entry.has_value())
        return;

    lastCheckMs = entry->lastCheckMs;
    status = entry->status;
    // Recomputed against this build's version instead of taken from the file.
    status.updateAvailable = VersionComparison::isNewerVersion (status.currentVersion, status.latestVersion);
}

void UpdateChecker::saveCache() { UpdateCache::write (UpdateCache::getCacheFile(), { lastCheckMs, status }); }
