// The checker against servers of the test's own on the loopback interface.

#include "update/UpdateChecker.h"
#include "LoopbackServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// The checker asks a server only when the cache is older than this, so the age cases below sit at
// this value.
constexpr juce::int64 kCheckInterval = UpdateCache::kLifetimeMs;
constexpr juce::int64 kStart = 1'800'000'000'000; // ms since 1970: the fake clock's start
constexpr int kAnswerTimeoutMs = 15000; // generous: the machine may be busy
constexpr int kQuickDeadlineMs = 1500; // ms: the stalled server's tests wait this long

// Download addresses must carry this host, so the documents here build their url from it to pass
// the checker's host rule.
const juce::String kMakersHost = UpdateEndpoint::makersServer().downloadHost;

// The selmo member holds the given latest version, an address on the maker's host and a two-line
// changelog. The other member's 9.9.9 must never be reported, which shows that only selmo is read.
std::string versionDocument (const juce::String& latest)
{
    return (R"({"selmo": {"latest": ")" + latest + R"(", "url": "https://)" + kMakersHost
            + R"(/selmo/download", "changelog": "Faster.\nFixes."}, "other": {"latest": "9.9.9"}})")
        .toStdString();
}

/** Serves the version document at the usual path and "/hopN" redirects towards it. */
LoopbackServer::Reply documentOrRedirect (const std::string& path, const std::string& redirectBase)
{
    // /hop3 redirects to /hop2, then /hop1, then the document, so /hopN costs N redirects and N +
    // 1 requests. An empty redirectBase gives relative locations, while the TLS server passes its
    // own address.
    if (path.rfind ("/hop", 0) == 0)
    {
        const int left = std::stoi (path.substr (4));
        const auto next = left > 1 ? "/hop" + std::to_string (left - 1) : std::string ("/api/version.json");
        return LoopbackServer::Reply::redirect (redirectBase + next);
    }

    return LoopbackServer::Reply::ok (versionDocument ("1.0.2"));
}

class UpdateCheckerTest : public ::testing::Test
{
protected:
    // Starts from the maker's endpoint so that the host rule stays real, and replaces only the
    // address and the deadline, so a stalled server fails within about kQuickDeadlineMs.
    UpdateEndpoint endpointFor (const std::string& url) const
    {
        auto endpoint = UpdateEndpoint::makersServer();
        endpoint.versionUrl = url;
        endpoint.deadlineMs = kQuickDeadlineMs;
        return endpoint;
    }

    std::unique_ptr<UpdateChecker> makeChecker (const UpdateEndpoint& endpoint)
    {
        // The clock reads the fixture's now on every call, so a test can move time between
        // construction and completion.
        return std::make_unique<UpdateChecker> (endpoint, [this] { return now; });
    }

    /** Runs one check to its end and returns what the callback received. */
    UpdateStatus checkOnce (UpdateChecker& checker)
    {
        // The callback comes through the message loop, which is run here until delivery or
        // kAnswerTimeoutMs. On timeout a default status is returned and the EXPECT fails.
        std::optional<UpdateStatus> delivered;
        checker.checkForUpdateAsync ([&delivered] (const UpdateStatus& s) { delivered = s; });
        EXPECT_TRUE (runMessagesUntil ([&] { return delivered.has_value(); }, kAnswerTimeoutMs));
        return delivered.value_or (UpdateStatus {});
    }

    UpdateStatus checkAgainst (const std::string& url)
    {
        auto checker = makeChecker (endpointFor (url));
        return checkOnce (*checker);
    }

    // The address sits on the maker's host so the reader keeps it, and its path /cached tells it
    // apart from the server's /selmo/download.
    void writeCache (juce::int64 lastCheckMs, const juce::String& latest)
    {
        UpdateCache::Entry entry;
        entry.lastCheckMs = lastCheckMs;
        entry.status.latestVersion = latest;
        entry.status.updateUrl = "https://" + kMakersHost + "/cached";
        ASSERT_TRUE (UpdateCache::write (UpdateCache::getCacheFile(), entry));
    }

    // A failed check still counts as checked and keeps the build's version 1.0.1, but it clears
    // everything learned from a server or a cache.
    static void expectFailedCheck (const UpdateStatus& s)
    {
        EXPECT_TRUE (s.checked);
        EXPECT_FALSE (s.updateAvailable);
        EXPECT_EQ (s.currentVersion, "1.0.1");
        EXPECT_EQ (s.latestVersion, "");
        EXPECT_EQ (s.updateUrl, "");
        EXPECT_EQ (s.changelog, "");
    }

    // Each test gets its own empty home, so no cache is left over from another test.
    TemporaryHome home;
    juce::int64 now = kStart;
};

TEST_F (UpdateCheckerTest, ANewerVersionOnTheServerIsReportedAndCached)
{
    LoopbackServer server ([] (const std::string& path) { return documentOrRedirect (path, ""); });
    auto checker = makeChecker (endpointFor (server.url ("/api/version.json")));
    // There is no cache file yet in the fresh home, so the status starts unchecked.
    EXPECT_FALSE (checker->status.checked);
    EXPECT_EQ (checker->status.currentVersion, "1.0.1");

    now = kStart + 1234; // the completion's time, not the start's, is cached
    const auto s = checkOnce (*checker);

    EXPECT_TRUE (s.checked);
    EXPECT_TRUE (s.updateAvailable);
    EXPECT_EQ (s.currentVersion, "1.0.1");
    EXPECT_EQ (s.latestVersion, "1.0.2");
    EXPECT_EQ (s.updateUrl, "https://" + kMakersHost + "/selmo/download");
    EXPECT_EQ (s.changelog, "Faster.\nFixes.");
    EXPECT_EQ (checker->status.latestVersion, "1.0.2");

    // Read back with the maker's host, so the stored address must pass the same host rule.
    const auto cached = UpdateCache::read (UpdateCache::getCacheFile(), kMakersHost);
    ASSERT_TRUE (cached.has_value());
    EXPECT_EQ (cached->lastCheckMs, kStart + 1234);
    EXPECT_EQ (cached->status.latestVersion, "1.0.2");
}

using Reply = LoopbackServer::Reply;

// The reply is copied into the server's handler by value.
struct AnswerCase
{
    const char* name;
    LoopbackServer::Reply reply;
    bool answered; // true: the document's versions arrive; false: a failed check
};

void PrintTo (const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ServerAnswers : public UpdateCheckerTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P (ServerAnswers, EndInTheDocumentOrInAFailedCheck)
{
    const auto reply = GetParam().reply;
    // Every request gets the same reply, whatever its path.
    LoopbackServer server ([reply] (const std::string&) { return reply; });
    const auto s = checkAgainst (server.url ("/api/version.json"));

    // The document names 1.0.2, which is newer than the build's 1.0.1, so an update must be
    // reported.
    if (GetParam().answered)
    {
        EXPECT_TRUE (s.updateAvailable);
        EXPECT_EQ (s.latestVersion, "1.0.2");
    }
    else
    {
        expectFailedCheck (s);
    }

    // every outcome is cached, so the next opening today asks nobody
    ASSERT_TRUE (UpdateCache::getCacheFile().existsAsFile());
    // The cached time equals the fake clock, which these tests never move.
    EXPECT_EQ (UpdateCache::read (UpdateCache::getCacheFile(), kMakersHost)->lastCheckMs, now);
}

// The selmo member would be valid except for a member nested depth arrays deep, which must fail
// the whole check.
std::string nestedDocument (int depth)
{
    return "{\"selmo\": {\"latest\": \"1.0.2\", \"x\": " + std::string ((size_t) depth, '[')
           + std::string ((size_t) depth, ']') + "}}";
}

// A 64 KiB string member goes right after the opening brace, leaving a valid document whose only
// fault is its size.
std::string oversizedDocument()
{
    auto text = versionDocument ("1.0.2");
    text.insert (1, "\"pad\": \"" + std::string (64 * 1024, 'x') + "\", ");
    return text;
}

// Good documents succeed, whether they come at once or after 300 ms. Everything else fails: no
// selmo member, text that is not JSON, an error status with a body, selmo of the wrong type, no
// answer within the deadline, and documents too large or too deep. The last argument names each
// case.
INSTANTIATE_TEST_SUITE_P (
    Loopback, ServerAnswers,
    ::testing::Values (AnswerCase { "valid", Reply::ok (versionDocument ("1.0.2")), true },
                       AnswerCase { "delayed", Reply::delayed (versionDocument ("1.0.2"), 300), true },
                       AnswerCase { "noSelmo", Reply::ok (R"({"other": {"latest": "2.0.0"}})"), false },
                       AnswerCase { "notJson", Reply::ok ("<html>maintenance</html>"), false },
                       AnswerCase { "notFound", Reply::withStatus (404, "<html>Not Found</html>"), false },
                       AnswerCase { "selmoNotAnObject", Reply::ok (R"({"selmo": "2.0.0"})"), false },
                       AnswerCase { "selmoAnArray", Reply::ok (R"({"selmo": [{"latest": "2.0.0"}]})"), false },
                       AnswerCase { "stalled", Reply::stalled(), false },
                       AnswerCase { "oversized", Reply::ok (oversizedDocument()), false },
                       AnswerCase { "deeplyNested", Reply::ok (nestedDocument (30000)), false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (UpdateCheckerTest, ARedirectToPlainHttpIsNotFollowed)
{
    // The redirect leads to a valid document on the same server: only the
    // scheme rule can make this check fail.
    std::string self;
    LoopbackServer server (
        [&self] (const std::string& path)
        {
            if (path == "/api/version.json")
                return LoopbackServer::Reply::redirect (self + "/plain");
            return LoopbackServer::Reply::ok (versionDocument ("1.0.2"));
        });
    // Set after the server has started, because the handler needs the server's own address. The
    // handler reads self through its reference at request time.
    self = server.url ("");

    expectFailedCheck (checkAgainst (server.url ("/api/version.json")));
    // A single request shows that /plain was never asked for.
    EXPECT_EQ (server.requestCount(), 1);
    // The failed check was cached, so the file is deleted to make the next checker ask the server
    // again.
    UpdateCache::getCacheFile().deleteFile();
    EXPECT_EQ (checkAgainst (server.url ("/plain")).latestVersion, "1.0.2"); // the target itself answers
}

TEST_F (UpdateCheckerTest, MembersThatArePresentAreTakenOver)
{
    // latest is a JSON number and the url is on another host. The number is taken as text and the
    // address is dropped.
    LoopbackServer server (
        [] (const std::string&)
        { return LoopbackServer::Reply::ok (R"({"selmo": {"latest": 2, "url": "https://elsewhere.test/x"}})"); });
    const auto s = checkAgainst (server.url ("/api/version.json"));

    EXPECT_EQ (s.latestVersion, "2"); // fewer than three parts: no update
    EXPECT_FALSE (s.updateAvailable);
    EXPECT_EQ (s.updateUrl, ""); // not on the maker's host
    EXPECT_EQ (s.changelog, "");
}

TEST_F (UpdateCheckerTest, TheCallbackNeverRunsInsideTheCall)
{
    LoopbackServer server ([] (const std::string& path) { return documentOrRedirect (path, ""); });

    // The callback must wait for the message loop both when a request is made and when a fresh
    // cache answers.
    for (const bool cacheFresh : { false, true })
    {
        if (cacheFresh)
            writeCache (now, "1.0.5");

        auto checker = makeChecker (endpointFor (server.url ("/api/version.json")));
        bool called = false;
        checker->checkForUpdateAsync ([&called] (const UpdateStatus&) { called = true; });
        EXPECT_FALSE (called) << "fresh cache: " << cacheFresh;
        EXPECT_TRUE (runMessagesUntil ([&] { return called; }, kAnswerTimeoutMs)) << "fresh cache: " << cacheFresh;
    }
}

TEST_F (UpdateCheckerTest, NoCallbackAndNoCacheAfterDestruction)
{
    LoopbackServer server ([] (const std::string&) { return LoopbackServer::Reply::stalled(); });
    auto endpoint = endpointFor (server.url ("/api/version.json"));
    endpoint.deadlineMs = 60000; // the destructor must not wait for it

    auto checker = makeChecker (endpoint);
    bool called = false;
    checker->checkForUpdateAsync ([&called] (const UpdateStatus&) { called = true; });
    // Waits until the request has reached the server, so destruction happens while it is in
    // flight.
    ASSERT_TRUE (runMessagesUntil ([&] { return server.requestCount() == 1; }, kAnswerTimeoutMs));

    const auto before = juce::Time::getMillisecondCounter();
    checker.reset();
    const auto destructionMs = juce::Time::getMillisecondCounter() - before;

    // Runs messages for 300 ms so that any late callback or cache write would show.
    runMessagesUntil ([] { return false; }, 300);
    EXPECT_FALSE (called);
    EXPECT_FALSE (UpdateCache::getCacheFile().exists());
    // Five seconds is far below the 60 s deadline, so a pass means the request was abandoned.
    EXPECT_LT (destructionMs, 5000u) << "the request was waited for instead of cancelled";
    // Stores the measured time in the test report.
    RecordProperty ("destructionMs", static_cast<int> (destructionMs));
}

TEST_F (UpdateCheckerTest, ACachedAnswerIsDroppedByDestruction)
{
    // The cache is fresh, so the answer comes from it without a request, and the port 9 address is
    // never contacted. Destruction comes before any message runs.
    writeCache (kStart, "1.0.5");
    auto checker = makeChecker (endpointFor ("http://127.0.0.1:9/api/version.json"));
    bool called = false;
    checker->checkForUpdateAsync ([&called] (const UpdateStatus&) { called = true; });
    checker.reset();

    runMessagesUntil ([] { return false; }, 100);
    EXPECT_FALSE (called);
}

TEST_F (UpdateCheckerTest, AnAnswerAlreadyOnItsWayIsDroppedByDestruction)
{
    LoopbackServer server ([] (const std::string& path) { return documentOrRedirect (path, ""); });
    auto checker = makeChecker (endpointFor (server.url ("/api/version.json")));
    bool called = false;
    checker->checkForUpdateAsync ([&called] (const UpdateStatus&) { called = true; });

    // Let the request finish without running the message loop, so that its
    // answer waits in the queue while the checker goes.
    for (int i = 0; i < 400 && server.requestCount() == 0; ++i)
        juce::Thread::sleep (10);
    // Gives the answer time to be read and posted while no message is dispatched.
    juce::Thread::sleep (300);

    checker.reset();
    runMessagesUntil ([] { return false; }, 300);
    EXPECT_FALSE (called);
    EXPECT_FALSE (UpdateCache::getCacheFile().exists());
}

struct AgeCase
{
    juce::int64 ageMs; // the fake clock minus the cached time
    bool asks;
};

void PrintTo (const AgeCase& c, std::ostream* os) { *os << "age " << c.ageMs << " ms"; }

class CacheAge : public UpdateCheckerTest, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P (CacheAge, DecidesBetweenTheCachedAnswerAndARequest)
{
    LoopbackServer server ([] (const std::string& path) { return documentOrRedirect (path, ""); });
    // The cache is written the case's age behind the fake clock, and construction reads it, so the
    // status shows 1.0.5 before any check.
    writeCache (kStart - GetParam().ageMs, "1.0.5");

    auto checker = makeChecker (endpointFor (server.url ("/api/version.json")));
    EXPECT_TRUE (checker->status.checked); // read at construction
    EXPECT_EQ (checker->status.latestVersion, "1.0.5");

    const auto s = checkOnce (*checker);
    // A stale cache makes one request, and the server's 1.0.2 and address replace the cached ones.
    // A fresh cache answers without asking.
    EXPECT_EQ (server.requestCount(), GetParam().asks ? 1 : 0);
    EXPECT_EQ (s.latestVersion, GetParam().asks ? "1.0.2" : "1.0.5");
    EXPECT_EQ (s.updateUrl, "https://" + kMakersHost + (GetParam().asks ? "/selmo/download" : "/cached"));
}

// The same inclusive boundaries as isFresh: exactly one interval behind or ahead is still fresh.
INSTANTIATE_TEST_SUITE_P (Edges, CacheAge,
                          ::testing::Values (AgeCase { kCheckInterval - 1, false }, AgeCase { kCheckInterval, false },
                                             AgeCase { kCheckInterval + 1, true },
                                             AgeCase { -kCheckInterval, false }, // a day ahead: still trusted
                                             AgeCase { -kCheckInterval - 1, true })); // further ahead: stale

TEST_F (UpdateCheckerTest, AFreshCacheIsNotRewritten)
{
    // A cache one second old answers the check, so the file, including its time, must stay byte
    // for byte the same.
    writeCache (kStart - 1000, "1.0.5");
    const auto before = UpdateCache::getCacheFile().loadFileAsString();
    auto checker = makeChecker (endpointFor ("http://127.0.0.1:9/api/version.json"));
    checkOnce (*checker);
    EXPECT_EQ (UpdateCache::getCacheFile().loadFileAsString(), before);
}

// The cache claims an update while naming the current version 1.0.1. The checker must work out
// updateAvailable from the versions instead of taking the stored flag.
TEST_F (UpdateCheckerTest, TheCachedFlagIsComputedAgain)
{
    UpdateCache::Entry entry;
    entry.lastCheckMs = kStart;
    entry.status.updateAvailable = true;
    entry.status.latestVersion = "1.0.1";
    ASSERT_TRUE (UpdateCache::write (UpdateCache::getCacheFile(), entry));

    auto checker = makeChecker (endpointFor ("http://127.0.0.1:9/api/version.json"));
    EXPECT_TRUE (checker->status.checked);
    EXPECT_FALSE (checker->status.updateAvailable);
}

TEST_F (UpdateCheckerTest, AFailedCheckForgetsTheOldVersionAndAsksNoMoreToday)
{
    // Stale by 1 ms, so the first checker asks and is refused.
    writeCache (kStart - kCheckInterval - 1, "1.0.5");
    auto refused = endpointFor ("http://127.0.0.1:9/api/version.json"); // nothing listens on the discard port
    auto first = makeChecker (refused);
    // The failure replaces the cached 1.0.5 and is cached with the time of the failure.
    expectFailedCheck (checkOnce (*first));

    now += kCheckInterval; // still within a day of the failed check
    LoopbackServer server ([] (const std::string& path) { return documentOrRedirect (path, ""); });
    auto next = makeChecker (endpointFor (server.url ("/api/version.json")));
    expectFailedCheck (checkOnce (*next));
    // Even with a working server, the cached failure answers the second checker without a request.
    EXPECT_EQ (server.requestCount(), 0);
}

/** The same server over TLS, with its own self-signed certificate. */
class SecureServer : public UpdateCheckerTest
{
protected:
    // If no certificate can be made, setup fails instead of every test. The handler passes the
    // server's https address, so redirects stay on TLS.
    void SetUp() override
    {
        ASSERT_TRUE (certificate.isValid()) << "the openssl program could not make a test certificate";
        server = std::make_unique<LoopbackServer> ([this] (const std::string& path)
                                                   { return documentOrRedirect (path, server->url ("")); },
                                                   certificate.files());
    }

    // Trusts the test certificate for this endpoint only. Without it, as in checkAgainst, the
    // self-signed certificate is rejected.
    UpdateEndpoint trusting (const std::string& path) const
    {
        auto endpoint = endpointFor (server->url (path));
        endpoint.trustedCertificates = certificate.files().certificateFile;
        return endpoint;
    }

    TestCertificate certificate;
    std::unique_ptr<LoopbackServer> server;
};

TEST_F (SecureServer, AnUntrustedCertificateEndsInAFailedCheck)
{
    expectFailedCheck (checkAgainst (server->url ("/api/version.json")));
}

TEST_F (SecureServer, ATrustedCertificateGivesTheDocument)
{
    EXPECT_EQ (checkOnce (*makeChecker (trusting ("/api/version.json"))).latestVersion, "1.0.2");
}

TEST_F (SecureServer, FollowsFiveRedirectsButNotSix)
{
    EXPECT_EQ (checkOnce (*makeChecker (trusting ("/hop5"))).latestVersion, "1.0.2");
    // Five redirects plus the document make six requests.
    EXPECT_EQ (server->requestCount(), 6);

    // Clears the cached success so that the six-hop check really goes to the server.
    UpdateCache::getCacheFile().deleteFile();
    expectFailedCheck (checkOnce (*makeChecker (trusting ("/hop6"))));
}
} // namespace
