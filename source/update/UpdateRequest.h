#pragma once

#include "UpdateEndpoint.h"
#include "UpdateStatus.h"

#include <atomic>
#include <functional>
#include <thread>

/** One background request for the version document. The thread belongs to
    this object: destroying it cancels the request and waits for the thread
    (at most about HttpsGet::kPollIntervalMs), so no request outlives the
    checker that started it, nor the plug-in's code. Created and destroyed on
    the message thread. */
class UpdateRequest
{
public:
    /** Receives the outcome on the request's own thread, unless cancelled first. */
    using Completion = std::function<void (const UpdateStatus&)>;

    UpdateRequest (UpdateEndpoint endpoint, Completion completion);
    ~UpdateRequest();

    /** Starts the thread; false when it could not be started. */
    bool start();

    /** The status an answer body gives: checked, with whatever the document
        named. A failed request is the same status without versions. */
    static UpdateStatus statusFromBody (const std::string* body, const juce::String& downloadHost);

private:
    void run();

    const UpdateEndpoint endpoint;
    const Completion completion;
    std::atomic<bool> cancelled { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (UpdateRequest)
};
