#pragma once

#include "UpdateEndpoint.h"

#include <atomic>
#include <optional>
#include <string>

/** One GET of a small document, made with libcurl directly because the
    framework's URL streams cannot refuse a redirect to plain http, have no
    overall deadline and cannot be cancelled promptly.

    The rules: certificates and host names are always checked; redirects are
    followed only to https, at most UpdateEndpoint::kMaxRedirects of them; the
    whole request ends by the endpoint's deadline; a body longer than the cap is
    refused as soon as it grows past it. Blocking; call it on a background
    thread. */
class HttpsGet
{
public:
    /** Time between two looks at the cancel flag, in ms: bounds how long a
        cancelled request keeps its thread. */
    static constexpr int kPollIntervalMs = 50;

    /** The body, or nothing when the request failed, broke a rule, or was
        cancelled (cancelled turned true while it ran). */
    static std::optional<std::string> fetch (const UpdateEndpoint& endpoint, size_t maxBodyBytes,
                                             const std::atomic<bool>& cancelled);
};
