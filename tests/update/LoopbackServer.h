#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

/** A tiny HTTP (or HTTPS) server on 127.0.0.1 for the update tests, answering
    one connection at a time from a table the test gives. Nothing it does
    leaves the loopback interface. */
class LoopbackServer
{
public:
    /** How to answer one request. */
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string location; // sent as a Location header when not empty
        int delayMs = 0; // waits this long before answering
        bool stall = false; // never answers; holds the connection until the client leaves

        static Reply withStatus (int status, std::string body)
        {
            Reply r;
            r.status = status;
            r.body = std::move (body);
            return r;
        }

        static Reply ok (std::string body) { return withStatus (200, std::move (body)); }

        static Reply redirect (std::string location)
        {
            auto r = withStatus (302, {});
            r.location = std::move (location);
            return r;
        }

        static Reply delayed (std::string body, int delayMs)
        {
            auto r = ok (std::move (body));
            r.delayMs = delayMs;
            return r;
        }

        static Reply stalled()
        {
            Reply r;
            r.stall = true;
            return r;
        }
    };

    /** Chooses the reply for a request path. Runs on the server's thread. */
    using Handler = std::function<Reply (const std::string& path)>;

    /** Certificate and key (PEM files) that make the server speak TLS. */
    struct Tls
    {
        std::string certificateFile;
        std::string keyFile;
    };

    explicit LoopbackServer (Handler handler, std::optional<Tls> tls = std::nullopt);
    ~LoopbackServer();

    /** "http://127.0.0.1:<port>" followed by path (https with TLS). */
    std::string url (const std::string& path) const;

    /** Requests that reached the handler so far. */
    int requestCount() const { return requests.load(); }

private:
    struct Connection;

    void serve();
    void answer (Connection& connection);
    bool waitUntilReadable (int fd, int timeoutMs) const;

    Handler handler;
    std::optional<Tls> tls;
    void* tlsContext = nullptr;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };
    std::thread thread;
};

/** A self-signed certificate for 127.0.0.1, made with the openssl program in a
    temporary folder that lives as long as this object. */
class TestCertificate
{
public:
    TestCertificate();
    ~TestCertificate();

    /** False when the openssl program could not make one. */
    bool isValid() const;

    LoopbackServer::Tls files() const;

private:
    std::string folder;
};
