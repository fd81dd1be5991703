#include "HttpsGet.h"

#include <curl/curl.h>

#include <memory>

namespace
{
struct Body
{
    std::string bytes;
    size_t maxBytes = 0;
};

size_t appendToBody (char* data, size_t size, size_t count, void* userData)
{
    auto& body = *static_cast<Body*> (userData);
    const auto n = size * count;

    if (body.bytes.size() + n > body.maxBytes)
        return 0; // anything but n makes libcurl abort the transfer

    body.bytes.append (data, n);
    return n;
}

/** The endpoint's own scheme, the only one the first request may use: https
    for the maker's server, plain http only for a test's loopback server. */
juce::String requestScheme (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    return scheme == "https" || scheme == "http" ? scheme : juce::String();
}

/** Allows the first request only the endpoint's scheme, and redirects only https.
    libcurl names protocols as text since 7.85 and deprecates the older bit masks
    there; older systems (Ubuntu 22.04 has 7.81) know only the masks. */
bool restrictProtocols (CURL* curl, const juce::String& scheme)
{
#if LIBCURL_VERSION_NUM >= 0x075500
    return curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, scheme.toRawUTF8()) == CURLE_OK
           && curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
#else
    const long first = scheme == "https" ? CURLPROTO_HTTPS : CURLPROTO_HTTP;
    return curl_easy_setopt (curl, CURLOPT_PROTOCOLS, first) == CURLE_OK
           && curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long> (CURLPROTO_HTTPS)) == CURLE_OK;
#endif
}

bool configure (CURL* curl, const UpdateEndpoint& endpoint, Body& body)
{
    const auto scheme = requestScheme (endpoint.versionUrl);

    if (scheme.isEmpty())
        return false;

    const auto set = [curl] (CURLoption option, auto value)
    { return curl_easy_setopt (curl, option, value) == CURLE_OK; };
    const auto asLong = [] (auto n) { return static_cast<long> (n); };

    bool ok = set (CURLOPT_URL, endpoint.versionUrl.toRawUTF8()) && restrictProtocols (curl, scheme)
              && set (CURLOPT_FOLLOWLOCATION, 1L) && set (CURLOPT_MAXREDIRS, asLong (UpdateEndpoint::kMaxRedirects))
              && set (CURLOPT_SSL_VERIFYPEER, 1L) && set (CURLOPT_SSL_VERIFYHOST, 2L)
              && set (CURLOPT_CONNECTTIMEOUT_MS, asLong (endpoint.connectTimeoutMs))
              && set (CURLOPT_TIMEOUT_MS, asLong (endpoint.deadlineMs))
              && set (CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (body.maxBytes)) && set (CURLOPT_NOSIGNAL, 1L)
              && set (CURLOPT_NOPROXY, "localhost,127.0.0.1,::1")
              && set (CURLOPT_USERAGENT, SELMO_PRODUCT_NAME "/" SELMO_VERSION_STRING)
              && set (CURLOPT_WRITEFUNCTION, appendToBody) && set (CURLOPT_WRITEDATA, static_cast<void*> (&body));

    if (ok && endpoint.trustedCertificates.isNotEmpty())
        ok = set (CURLOPT_CAINFO, endpoint.trustedCertificates.toRawUTF8())
             && set (CURLOPT_CAPATH, static_cast<const char*> (nullptr));

#if LIBCURL_VERSION_NUM >= 0x075700
    // Lets a cancelled request end without waiting for a slow name lookup.
    set (CURLOPT_QUICK_EXIT, 1L);
#endif

    return ok;
}

/** A transfer in a multi handle, so that it can be driven in short steps. */
struct Transfer
{
    Transfer() = default;

    ~Transfer()
    {
        if (added)
            curl_multi_remove_handle (multi.get(), easy.get());
    }

    bool add()
    {
        added = easy != nullptr && multi != nullptr && curl_multi_add_handle (multi.get(), easy.get()) == CURLM_OK;
        return added;
    }

    CURLcode result() const
    {
        int left = 0;

        while (auto* message = curl_multi_info_read (multi.get(), &left))
            if (message->msg == CURLMSG_DONE)
                return message->data.result;

        return CURLE_FAILED_INIT;
    }

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> easy { curl_easy_init(), curl_easy_cleanup };
    std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi { curl_multi_init(), curl_multi_cleanup };
    bool added = false;

    JUCE_DECLARE_NON_COPYABLE (Transfer)
};
} // namespace

std::optional<std::string> HttpsGet::fetch (const UpdateEndpoint& endpoint, size_t maxBodyBytes,
                                            const std::atomic<bool>& cancelled)
{
    Body body;
    body.maxBytes = maxBodyBytes;

    Transfer transfer;

    if (transfer.easy == nullptr || ! configure (transfer.easy.get(), endpoint, body) || ! transfer.add())
        return std::nullopt;

    for (int running = 1; running > 0;)
    {
        if (cancelled.load())
            return std::nullopt;

        if (curl_multi_perform (transfer.multi.get(), &running) != CURLM_OK)
            return std::nullopt;

        if (running > 0 && curl_multi_poll (transfer.multi.get(), nullptr, 0, kPollIntervalMs, nullptr) != CURLM_OK)
            return std::nullopt;
    }

    if (transfer.result() != CURLE_OK)
        return std::nullopt;

    return std::move (body.bytes);
}
