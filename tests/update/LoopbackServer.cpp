#include "LoopbackServer.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace
{
// Every wait is cut into slices of this length, so the server notices stopping within about 20 ms.
constexpr int kPollMs = 20; // between looks at the stop flag
constexpr int kRequestTimeoutMs = 5000; // a client that sends no request is dropped after this

// Gives the reason text for the status line; any code not listed here gets "Status".
std::string reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}
} // namespace

/** One accepted socket, with or without TLS. */
struct LoopbackServer::Connection
{
    int fd = -1;
    SSL* ssl = nullptr;

    // The TLS session is shut down and freed before its socket is closed, because the SSL object
    // reads and writes through that descriptor.
    ~Connection()
    {
        if (ssl != nullptr)
        {
            SSL_shutdown (ssl);
            SSL_free (ssl);
        }

        if (fd >= 0)
            close (fd);
    }

    int read (char* buffer, int size)
    {
        // Both paths return the number of bytes read, or 0 or less when the peer has closed or an
        // error has occurred.
        return ssl != nullptr ? SSL_read (ssl, buffer, size) : (int) ::recv (fd, buffer, (size_t) size, 0);
    }

    bool writeAll (const std::string& text)
    {
        for (size_t done = 0; done < text.size();)
        {
            const auto left = text.size() - done;
            // Writes may be partial, so the loop resumes at done. MSG_NOSIGNAL makes a write to a
            // closed peer return an error instead of raising SIGPIPE.
            const int n = ssl != nullptr ? SSL_write (ssl, text.data() + done, (int) left)
                                         : (int) ::send (fd, text.data() + done, left, MSG_NOSIGNAL);
            if (n <= 0)
                return false;

            done += (size_t) n;
        }

        return true;
    }
};

LoopbackServer::LoopbackServer (Handler h, std::optional<Tls> t) : handler (std::move (h)), tls (std::move (t))
{
    if (tls.has_value())
    {
        auto* context = SSL_CTX_new (TLS_server_method());
        SSL_CTX_use_certificate_file (context, tls->certificateFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file (context, tls->keyFile.c_str(), SSL_FILETYPE_PEM);
        // The context is kept as void* so the header needs no OpenSSL types; it is cast back
        // wherever it is used.
        tlsContext = context;
    }

    listener = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // With port 0 the kernel picks a free port, and getsockname below reads which one it picked.
    address.sin_port = 0; // any free port
    bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    listen (listener, 8);

    socklen_t length = sizeof (address);
    getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    // sin_port is in network byte order, so ntohs converts it before it goes into url.
    port = ntohs (address.sin_port);

    // The thread starts only after port and tlsContext are set, because serve reads both.
    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // Once stopping is set, serve's loop, the request and stall waits and the reply delay all end
    // within about one kPollMs slice, so join returns.
    stopping.store (true);
    thread.join();
    // The listener is closed only after the join, so serve never polls a descriptor that has
    // already been closed.
    close (listener);

    if (tlsContext != nullptr)
        SSL_CTX_free (static_cast<SSL_CTX*> (tlsContext));
}

std::string LoopbackServer::url (const std::string& path) const
{
    return std::string (tls.has_value() ? "https" : "http") + "://127.0.0.1:" + std::to_string (port) + path;
}

bool LoopbackServer::waitUntilReadable (int fd, int timeoutMs) const
{
    // waited counts whole slices: with timeoutMs 5000 this makes at most 250 polls of 20 ms each,
    // and it returns false early once stopping is set.
    for (int waited = 0; ! stopping.load() && waited < timeoutMs; waited += kPollMs)
    {
        pollfd p { fd, POLLIN, 0 };

        if (poll (&p, 1, kPollMs) > 0)
            return true;
    }

    return false;
}

void LoopbackServer::serve()
{
    while (! stopping.load())
    {
        if (! waitUntilReadable (listener, kPollMs))
            continue;

        // Each Connection is local to one pass of the loop, so its destructor closes the socket on
        // every path, the continue paths included.
        Connection connection;
        connection.fd = accept (listener, nullptr, nullptr);

        if (connection.fd < 0)
            continue;

        if (tlsContext != nullptr)
        {
            connection.ssl = SSL_new (static_cast<SSL_CTX*> (tlsContext));
            SSL_set_fd (connection.ssl, connection.fd);

            // A failed handshake skips answer; the destructor then frees the session and closes
            // the socket.
            if (SSL_accept (connection.ssl) <= 0)
                continue; // e.g. a client that refused the certificate
        }

        answer (connection);
    }
}

void LoopbackServer::answer (Connection& connection)
{
    std::string request;
    char buffer[4096];

    // Only the request head is read, up to the blank line; any body is ignored.
    while (request.find ("\r\n\r\n") == std::string::npos)
    {
        // OpenSSL may already hold decrypted bytes that poll on the socket cannot see, so waiting
        // is skipped while SSL_pending reports any.
        const bool buffered = connection.ssl != nullptr && SSL_pending (connection.ssl) > 0;

        if (! buffered && ! waitUntilReadable (connection.fd, kRequestTimeoutMs))
            return;

        const int n = connection.read (buffer, sizeof (buffer));

        if (n <= 0)
            return;

        request.append (buffer, (size_t) n);
    }

    // "GET /path HTTP/1.1"
    const auto firstSpace = request.find (' ');
    const auto secondSpace = request.find (' ', firstSpace + 1);
    // The path is the text between the first two spaces; "GET /a?b=1 HTTP/1.1" gives "/a?b=1".
    const auto path = request.substr (firstSpace + 1, secondSpace - firstSpace - 1);

    // The count goes up before the handler runs, so stalled and delayed replies are counted too.
    ++requests;
    const auto reply = handler (path);

    // A closed client makes the socket readable, so this wait ends when the client gives up, when
    // it sends more, or when the server stops.
    if (reply.stall)
    {
        // Holds the connection until the client gives up or the server stops.
        while (! stopping.load() && ! waitUntilReadable (connection.fd, kPollMs))
        {
        }
        return;
    }

    const auto start = std::chrono::steady_clock::now();

    // The delay is slept in kPollMs slices, so stopping cuts it short.
    while (! stopping.load() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds (reply.delayMs))
        std::this_thread::sleep_for (std::chrono::milliseconds (kPollMs));

    // Content-Length together with "Connection: close" tells the client where the body ends; the
    // socket is closed when answer returns.
    std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n";
    head += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    head += "Content-Type: application/json\r\nConnection: close\r\n";

    if (! reply.location.empty())
        head += "Location: " + reply.location + "\r\n";

    connection.writeAll (head + "\r\n" + reply.body);
}

TestCertificate::TestCertificate()
{
    // createTempFile gives a name not yet in use, and a directory is made under that name.
    const auto dir = juce::File::createTempFile ("selmo-tls");
    dir.createDirectory();
    folder = dir.getFullPathName().toStdString();

    juce::ChildProcess openssl;
    const juce::StringArray command { "openssl",
                                      "req",
                                      "-x509",
                                      "-newkey",
                                      "ec",
                                      "-pkeyopt",
                                      "ec_paramgen_curve:prime256v1",
                                      "-nodes",
                                      "-days",
                                      "2",
                                      "-subj",
                                      "/CN=127.0.0.1",
                                      "-addext",
                                      "subjectAltName=IP:127.0.0.1",
                                      "-keyout",
                                      dir.getChildFile ("key.pem").getFullPathName(),
                                      "-out",
                                      dir.getChildFile ("cert.pem").getFullPathName() };

    // When the program cannot start, no files are written and isValid reports false; otherwise it
    // waits up to 30 seconds.
    if (openssl.start (command, 0))
        openssl.waitForProcessToFinish (30000);
}

TestCertificate::~TestCertificate() { juce::File (folder).deleteRecursively(); }

bool TestCertificate::isValid() const
{
    return juce::File (folder).getChildFile ("cert.pem").existsAsFile()
           && juce::File (folder).getChildFile ("key.pem").existsAsFile();
}

// These are the same file names the openssl command wrote, joined to the folder path.
LoopbackServer::Tls TestCertificate::files() const { return { folder + "/cert.pem", folder + "/key.pem" }; }
