/*
 * Runs one version request on a thread it owns: run fetches the body with the cancelled flag,
 * turns it into a status and hands it to completion. The destructor raises the flag and joins the
 * thread.
 */
#include "UpdateRequest.h"

#include "BoundedJson.h"
#include "DownloadAddress.h"
#include "HttpsGet.h"
#include "VersionComparison.h"

#include <system_error>

UpdateRequest::UpdateRequest (UpdateEndpoint e, Completion c) : endpoint (std::move (e)), completion (std::move (c)) {}

UpdateRequest::~UpdateRequest()
{
    cancelled.store (true);

    if (thread.joinable())
        thread.join();
}

bool UpdateRequest::start()
{
    try
    {
        // The thread uses this object, which the destructor keeps alive until the join.
        thread = std::thread ([this] { run(); });
        return true;
    }
    catch (const std::system_error&)
    {
        // std::thread throws this when no thread can be started.
        return false;
    }
}

void UpdateRequest::run()
{
    const auto body = HttpsGet::fetch (endpoint, BoundedJson::kMaxBytes, cancelled);

    if (! cancelled.load())
        completion (statusFromBody (body ? &*body : nullptr, endpoint.downloadHost));
}

UpdateStatus UpdateRequest::statusFromBody (const std::string* body, const juce::String& downloadHost)
{
    UpdateStatus status;
    status.checked = true;
    status.currentVersion = SELMO_VERSION_STRING;

    if (body == nullptr)
        return status;

    const auto document = BoundedJson::parseObject (body->data(), body->size());
    // A document parseObject rejected is void and has no "selmo" member, so the check below
    // returns the checked status without versions.
    const auto& product = document["selmo"];

    if (! BoundedJson::isJsonObject (product))
        return status;

    const auto text = [&product] (const char* key) { return BoundedJson::textMember (product, key); };

    status.latestVersion = text ("latest");
    status.updateUrl = DownloadAddress::keepIfTrusted (text ("url"), downloadHost);
    status.changelog = text ("changelog");
    status.updateAvailable = VersionComparison::isNewerVersion (status.currentVersion, status.latestVersion);
    return status;
}
