#pragma once

#include "UpdateEndpoint.h"
#include "UpdateRequest.h"
#include "UpdateStatus.h"

#include <atomic>
#include <functional>
#include <memory>

/** Finds out, at most once a day, whether a newer release exists.

    Construction reads the cache file. checkForUpdateAsync then either hands
    the cached answer back (when it is at most a day old) or asks the version
    server on a background thread; the answer always arrives later on the
    message thread, is kept in status and the cache, and goes to the callback.
    A failed request counts as a check without a newer version.

    Destruction drops any answer still to come: no callback runs after it, and
    a running request is cancelled and its thread joined. Message thread only. */
class UpdateChecker
{
public:
    /** Receives the delivered status on the message thread. */
    using Callback = std::function<void (const UpdateStatus&)>;
    /** The current time in ms since 1970 (UTC). */
    using Clock = std::function<juce::int64()>;

    /** Asks the maker's server and reads the time from the system clock. */
    UpdateChecker();

    /** For tests: asks endpoint instead and reads the time from clock. */
    UpdateChecker (UpdateEndpoint endpoint, Clock clock);

    ~UpdateChecker();

    /** Delivers the cached status when it is fresh, otherwise starts a
        request. The callback never runs inside this call. */
    void checkForUpdateAsync (Callback callback);

    /** The last known status; the editor reads it whenever the page asks. */
    UpdateStatus status;

private:
    /** What a pending answer needs on its way back to the message thread. */
    struct CheckData
    {
        Callback callback;
        UpdateChecker* owner = nullptr; // used on the message thread only, while alive
    };

    void performCheck (Callback callback);
    void completeCheck (const UpdateStatus& result, const Callback& callback);
    void loadCache();
    void saveCache();

    const UpdateEndpoint endpoint;
    const Clock clock;
    juce::int64 lastCheckMs = 0;
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<UpdateRequest> request;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
