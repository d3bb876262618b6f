/*
 * Drives whole update checks through UpdateChecker and looks at the result given to the callback,
 * the keys left in the settings file and the number of requests made. config builds the set-up,
 * and its request hook decides where a check goes: fake answers from memory, redirectTo sends a
 * real request to a local server. Results are delivered by the message loop, so checkOnce starts a
 * check and pumps until its callback has run. Tests that destroy a checker during a check pump
 * once more afterwards, to show that a late result is not delivered.
 */
#include <gtest/gtest.h>

#include "Servers.h"
#include "support/FakeUpdateRequest.h"
#include "support/MessageLoop.h"
#include "update/UpdateChecker.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace solvane::tests
{
using tarnwick::appkit::UpdateChecker;

namespace
{
class MessageEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once before the first test. It makes the testing thread the message
    // thread, so callbacks run while a test pumps.
    void SetUp() override { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }
};
// Registers during static initialisation, ahead of the test run. GoogleTest owns and deletes the
// environment; the comma expression only gives the constant a value.
const bool kEnvironment = (::testing::AddGlobalTestEnvironment (new MessageEnvironment), true);

// A settings file in a fresh temporary folder.
struct SettingsFile
{
    // Declared before file, which takes its path from here. Destruction runs the other way round,
    // so the properties file does its last save before the temporary file is deleted.
    juce::TemporaryFile temp { ".settings" };
    juce::PropertiesFile file { temp.getFile(), juce::PropertiesFile::Options() };
};

// The returned settings function keeps the bare pointer, so the SettingsFile must outlive the
// checker; tests declare it first. A null pointer leaves the checker without a file, and tests
// that start no check leave the hook empty.
UpdateChecker::Config config (SettingsFile* settings, UpdateChecker::RequestHook hook = {})
{
    // The running version is 0.1.4. The tables rely on it: 0.1.5 counts as newer, 0.1.4 and 0.1.3
    // do not.
    auto c = tarnwick::appkit::updateConfigFor ({ "Pellomar", "Solvane", "solvane", "https://example.org/tarnwick/solvane", "solvane", "Solvane", "", {} }, "v0.1.4");
    c.siteBase = "https://example.org";
    // Part of the destructor's bound as well: it waits at most this long plus 3 s. Tests of that
    // bound set their own value.
    c.timeoutMs = 2000;
    if (settings != nullptr)
        c.settings = [settings]
        { return &settings->file; };
    c.requestHook = std::move (hook);
    return c;
}

// Sends the checker's request to a local address instead: the path and query are kept.
UpdateChecker::RequestHook redirectTo (juce::String base, juce::String* seenUrl = nullptr, juce::String* seenHeaders = nullptr)
{
    // Captures by value, because the hook is called after redirectTo has returned. The two strings
    // are reached through pointers and must outlive the check.
    return [=] (const juce::URL& url, const juce::String& headers, int timeoutMs)
    {
        // Records the URL the checker built, before the redirection; true includes the query
        // parameters in the text.
        if (seenUrl != nullptr)
            *seenUrl = url.toString (true);
        if (seenHeaders != nullptr)
            *seenHeaders = headers;
        // base is the whole target, with the path that picks one of the server's answers. Headers
        // and timeout pass through as the checker gave them.
        return std::make_unique<UpdateChecker::WebRequest> (juce::URL (base), headers, timeoutMs);
    };
}

// A failed check leaves found, newer and reached false, just like a result that never came; called
// tells the two apart.
struct Outcome
{
    bool called = false;
    UpdateChecker::Result result;
};

// Returns once the callback has run or pumping gives up. In the second case called is false, so
// callers test it before they trust the result.
Outcome checkOnce (UpdateChecker& checker)
{
    // Shared with the callback, which may still be held by the checker when pumping gives up and
    // this function returns.
    auto out = std::make_shared<Outcome>();
    checker.checkNow ([out] (UpdateChecker::Result r)
                      {
        out->called = true;
        out->result = r; });
    pumpUntil ([out]
               { return out->called; });
    return *out;
}

// Each call gets a new request with the same body. The optional counter is atomic, so the hook may
// raise it from a worker while the test thread reads it.
UpdateChecker::RequestHook fake (std::string body, std::shared_ptr<std::atomic<int>> calls = nullptr)
{
    return [=] (const juce::URL&, const juce::String&, int)
    {
        if (calls)
            ++*calls;
        auto r = std::make_unique<FakeRequest>();
        r->body = body;
        return r;
    };
}

// Site answers as seen by version 0.1.4: one offers 0.2.0 with notes, the other repeats the
// running version.
const std::string kNewer = R"({"schema":1,"latest":"0.2.0","outdated":true,"notes":"Faster."})";
const std::string kSame = R"({"schema":1,"latest":"0.1.4","outdated":false})";
} // namespace

// An earlier run may have remembered a version that is now installed. Construction keeps the key
// only for something newer than 0.1.4: 0.1.5 stays and counts as available, while 0.1.4, 0.1.3 and
// unreadable text are removed.
TEST (UpdateChecker, StaleMemoryDroppedAtConstruction)
{
    const struct
    {
        const char* stored;
        bool kept, available;
    } cases[] = { { "0.1.4", false, false }, { "0.1.3", false, false }, { "0.1.5", true, true }, { "junk", false, false } };
    for (const auto& c : cases)
    {
        SettingsFile s;
        s.file.setValue ("updateLastSeenLatest", c.stored);
        // Puts the row's value on disk, so that 9.9.9 exists in memory alone. Without the reload,
        // 9.9.9 would be kept as newer and the rows expecting removal would fail.
        s.file.saveIfNeeded();
        s.file.setValue ("updateLastSeenLatest", "9.9.9"); // unsaved: construction reloads the file
        const UpdateChecker checker (config (&s));
        EXPECT_EQ (s.file.containsKey ("updateLastSeenLatest"), c.kept) << c.stored;
        EXPECT_EQ (checker.updateAvailable(), c.available) << c.stored;
    }
    // With no settings file there is nothing remembered, so no update is known before a check.
    const UpdateChecker noFile (config (nullptr));
    EXPECT_FALSE (noFile.updateAvailable());
}

// Follows the remembered version and the check time through four answers, then the automatic check
// switch. An empty or cut-off body still counts as reached: the time is stored, but the memory
// stays as it was.
TEST (UpdateChecker, SettingsKeysFollowTheAnswers)
{
    const struct
    {
        std::string body;
        bool found, newer, lastSeen, lastCheck;
    } cases[] = {
        { kNewer, true, true, true, true },
        { kSame, true, false, false, true },                 // found, not newer: key removed
        { kNewer.substr (0, 20), false, false, true, true }, // incomplete in site mode: reached, memory kept
        { "", false, false, true, true },
    };
    for (const auto& c : cases)
    {
        SettingsFile s;
        // Newer than 0.1.4, so it survives construction. Whatever happens to the key afterwards is
        // the work of the check.
        s.file.setValue ("updateLastSeenLatest", "0.1.9");
        s.file.saveIfNeeded();
        UpdateChecker checker (config (&s, fake (c.body)));
        const auto out = checkOnce (checker);
        ASSERT_TRUE (out.called) << c.body;
        EXPECT_EQ (out.result.found, c.found) << c.body;
        EXPECT_EQ (out.result.newer, c.newer) << c.body;
        EXPECT_TRUE (out.result.reached) << c.body;
        EXPECT_EQ (s.file.containsKey ("updateLastSeenLatest"), c.lastSeen) << c.body;
        EXPECT_EQ (s.file.containsKey ("updateLastCheckEpoch"), c.lastCheck) << c.body;
        // The answer carries no url, so the page from the configuration is expected in its place.
        if (c.newer)
        {
            EXPECT_EQ (s.file.getValue ("updateLastSeenLatest"), "0.2.0");
            EXPECT_EQ (out.result.url, "https://example.org/tarnwick/solvane");
            EXPECT_EQ (out.result.notes, "Faster.");
            EXPECT_TRUE (checker.updateAvailable());
        }
    }

    SettingsFile s;
    UpdateChecker checker (config (&s));
    checker.setAutoCheckEnabled (false);
    EXPECT_TRUE (s.file.containsKey ("updateAutoCheck"));
    // The fallback is true, so a false here must come from the stored value.
    EXPECT_FALSE (s.file.getBoolValue ("updateAutoCheck", true));
    checker.setAutoCheckEnabled (true);
    // A second PropertiesFile reads the disk, not the first one's memory, and its fallback of
    // false would show a missing save.
    EXPECT_TRUE (juce::PropertiesFile (s.temp.getFile(), {}).getBoolValue ("updateAutoCheck", false)); // saved at once
}

// The later call joins the running check and its callback replaces the earlier one: one request,
// one delivery, to the second caller.
TEST (UpdateChecker, SecondCheckWhileRunningGetsTheSameResult)
{
    auto calls = std::make_shared<std::atomic<int>> (0);
    UpdateChecker checker (config (nullptr, fake (kNewer, calls)));
    bool first = false;
    // Nothing pumps between this call and the next, so the first result cannot be delivered before
    // the second call is made.
    checker.checkNow ([&] (UpdateChecker::Result)
                      { first = true; });
    const auto out = checkOnce (checker);
    EXPECT_TRUE (out.called);
    EXPECT_TRUE (out.result.newer);
    EXPECT_FALSE (first);
    EXPECT_EQ (calls->load(), 1);
}

// Plain HTTP, a port, a capital in the host and a path each rule out the base. The callback still
// runs, so a caller is not left waiting, but the hook is not called.
TEST (UpdateChecker, NoRequestForAnInvalidSite)
{
    for (const char* base : { "http://example.org", "https://example.org:8443", "https://Example.org", "https://example.org/path" })
    {
        auto calls = std::make_shared<std::atomic<int>> (0);
        auto c = config (nullptr, fake (kNewer, calls));
        c.siteBase = base;
        UpdateChecker checker (c);
        const auto out = checkOnce (checker);
        EXPECT_TRUE (out.called) << base;
        EXPECT_FALSE (out.result.found || out.result.reached) << base;
        EXPECT_EQ (calls->load(), 0) << base;
    }
}

TEST (UpdateChecker, DestroyedWhileTheRequestHangs)
{
    // A request that ignores cancel and blocks well past the destructor's bound: the destructor
    // gives up waiting after timeout + 3 s, and the late worker then ends without touching it.
    auto finished = std::make_shared<std::atomic<bool>> (false);
    // Longer than the 4 s the destructor may wait here (1 s timeout plus 3 s), so the request
    // outlives the checker. Shared ownership keeps the flags valid for it.
    auto blockMs = std::make_shared<std::atomic<int>> (6000);
    bool called = false;
    auto c = config (nullptr, [=] (const juce::URL&, const juce::String&, int)
                     {
        auto r = std::make_unique<FakeRequest>();
        r->body = kNewer;
        r->blockMs = blockMs;
        r->finished = finished;
        return r; });
    c.timeoutMs = 1000;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        UpdateChecker checker (c);
        checker.checkNow ([&] (UpdateChecker::Result)
                          { called = true; });
        // Gives the worker time to get into the request before the checker is destroyed.
        juce::Thread::sleep (100);
    }
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    // The limit of 5.5 s allows 1.5 s of slack yet lies below the 6 s block, so a destructor that
    // sat out the request would fail.
    EXPECT_LT (waited, 1000 + 3000 + 1500);
    EXPECT_FALSE (finished->load());
    // Waits for the worker to end, so it does not run on into the next test; the extra pumping
    // below would deliver a result it had posted.
    pumpUntil ([&]
               { return finished->load(); },
               10000);
    EXPECT_TRUE (finished->load());
    pumpUntil ([]
               { return false; },
               100);
    EXPECT_FALSE (called);
}

TEST (UpdateChecker, ACheckStartedAsTheLastWorkerEndsIsWaitedFor)
{
    // The first worker pauses right after handing its result over; meanwhile its result lands
    // and a second check starts, whose request blocks. When the first worker then ends, the
    // second is still the live one: the destructor waits for it.
    auto finished = std::make_shared<std::atomic<bool>> (false);
    auto requests = std::make_shared<std::atomic<int>> (0);
    auto release = std::make_shared<juce::WaitableEvent>();
    auto paused = std::make_shared<std::atomic<int>> (0);
    // The first request answers at once and the second blocks, which leaves the second check
    // running when the checker goes.
    auto c = config (nullptr, [=] (const juce::URL&, const juce::String&, int)
                     {
        auto r = std::make_unique<FakeRequest>();
        r->body = kSame;
        if (++*requests == 2)
        {
            // Longer than the 200 ms sleep below, so the request is still blocked when destruction
            // begins, and well within the 5 s the destructor allows (2 s timeout plus 3 s).
            r->blockMs = std::make_shared<std::atomic<int>> (1500);
            r->finished = finished;
        }
        return r; });
    // Holds the first worker after its result is handed over; later workers pass straight through.
    // The 10 s limit keeps a failed test from hanging.
    c.afterHandOver = [=]
    {
        if (++*paused == 1)
            release->wait (10000);
    };
    bool secondCalled = false;
    {
        UpdateChecker checker (c);
        // Returns while the first worker is still held, because its result has already been handed
        // over.
        const auto first = checkOnce (checker);
        ASSERT_TRUE (first.called);
        checker.checkNow ([&] (UpdateChecker::Result)
                          { secondCalled = true; });
        // The second request must be under way before the first worker is let go, or the two would
        // not overlap.
        ASSERT_TRUE (pumpUntil ([&]
                                { return requests->load() == 2; }));
        // The event stays signalled until a wait takes it, so it does no harm if this comes before
        // the worker starts waiting.
        release->signal();
        ASSERT_TRUE (pumpUntil ([&]
                                { return paused->load() >= 1; }));
        juce::Thread::sleep (200); // the first worker's last steps
    }
    EXPECT_TRUE (finished->load()); // the second worker was done before the checker was gone
    pumpUntil ([&]
               { return finished->load(); },
               10000);
    pumpUntil ([]
               { return false; },
               100);
    // The destructor waited for the worker, yet the result is not delivered once the checker is
    // gone.
    EXPECT_FALSE (secondCalled);
}

//==============================================================================
class UpdateOverNetwork : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the certificates are made a single time.
    static void SetUpTestSuite()
    {
        pki = std::make_unique<Pki>();
        trustOnly (pki->ca);
    }
    static void TearDownTestSuite()
    {
        trustOnly ({});
        if (pki != nullptr)
            pki->dir.deleteRecursively();
        pki.reset();
    }
    // A fatal failure here makes GoogleTest skip the test body, so no server starts without
    // certificates.
    void SetUp() override
    {
        ASSERT_TRUE (pki->ok) << "openssl could not make the test certificates";
    }
    // Static, because the suite set-up runs before any fixture object exists.
    static std::unique_ptr<Pki> pki;
};
std::unique_ptr<Pki> UpdateOverNetwork::pki;

TEST_F (UpdateOverNetwork, AnswersFromATrustedServer)
{
    TlsServer server (pki->cert, pki->key);
    ASSERT_GT (server.port(), 0);
    // Well formed and newer, so its size is the one reason to refuse it.
    const auto big = R"({"schema":1,"latest":"0.2.0","outdated":true,"notes":")" + std::string (1100000, 'x') + "\"}";
    server.serve ("newer", httpResponse (200, kNewer));
    server.serve ("same", httpResponse (200, kSame));
    // The body would be accepted with status 200; the 404 alone makes it useless.
    server.serve ("missing", httpResponse (404, kNewer));
    server.serve ("big", httpResponse (200, big));
    // Loses its last ten bytes, so the body stops right after "notes": and the answer is
    // incomplete.
    server.serve ("short", httpResponse (200, kNewer).substr (0, httpResponse (200, kNewer).size() - 10));

    TcpListener elsewhere ("127.0.0.2", TcpListener::Mode::kAnswer, httpResponse (200, kNewer));
    server.serve ("moved", "HTTP/1.0 302 Found\r\nLocation: https://127.0.0.2:" + std::to_string (elsewhere.port()) + "/newer\r\nContent-Length: 0\r\n\r\n");

    // A server that answered counts as reached, even when the answer cannot be used.
    const struct
    {
        const char* path;
        bool found, newer, reached;
    } cases[] = {
        { "newer", true, true, true },
        { "same", true, false, true },
        { "missing", false, false, true },
        { "big", false, false, true },
        { "short", false, false, true },
        { "moved", false, false, true },
    };
    const auto base = "https://127.0.0.1:" + juce::String (server.port()) + "/";
    for (const auto& c : cases)
    {
        SettingsFile s;
        juce::String url, headers;
        UpdateChecker checker (config (&s, redirectTo (base + c.path, &url, &headers)));
        const auto out = checkOnce (checker);
        ASSERT_TRUE (out.called) << c.path;
        EXPECT_EQ (out.result.found, c.found) << c.path;
        EXPECT_EQ (out.result.newer, c.newer) << c.path;
        EXPECT_EQ (out.result.reached, c.reached) << c.path;
        EXPECT_EQ (url, "https://example.org/api/latest?product=solvane&v=0.1.4");
        EXPECT_TRUE (headers.startsWith ("User-Agent: Solvane-UpdateChecker\r\n"));
        // A missing key reads as empty text, so rows without a newer version expect nothing
        // stored.
        EXPECT_EQ (s.file.getValue ("updateLastSeenLatest"), c.newer ? "0.2.0" : "") << c.path;
    }
    EXPECT_EQ (elsewhere.connections(), 0); // the redirect was not followed
}

TEST_F (UpdateOverNetwork, UnreachedServers)
{
    TlsServer untrusted (pki->selfCert, pki->selfKey);
    untrusted.serve ("newer", httpResponse (200, kNewer));
    // Serves two rows: the plain HTTP target and the HTTPS one that finds no TLS. Its connection
    // count tells them apart at the end.
    TcpListener plain ("127.0.0.1", TcpListener::Mode::kAnswer, httpResponse (200, kNewer));
    const juce::String targets[] = {
        "https://127.0.0.1:" + juce::String (untrusted.port()) + "/newer", // self-signed: verification fails
        "https://127.0.0.1:" + juce::String (closedPort()) + "/newer",     // nobody listens
        "http://127.0.0.1:" + juce::String (plain.port()) + "/newer",      // plain HTTP is never requested
        "https://127.0.0.1:" + juce::String (plain.port()) + "/newer",     // no TLS on the other side
    };
    for (const auto& target : targets)
    {
        SettingsFile s;
        UpdateChecker checker (config (&s, redirectTo (target)));
        const auto out = checkOnce (checker);
        ASSERT_TRUE (out.called) << target;
        EXPECT_FALSE (out.result.found) << target;
        EXPECT_FALSE (out.result.reached) << target;
        // An unreached server leaves no check time, unlike a server whose answer was useless.
        EXPECT_FALSE (s.file.containsKey ("updateLastCheckEpoch")) << target;
    }
    EXPECT_EQ (plain.connections(), 1); // only the https attempt knocked
}

TEST_F (UpdateOverNetwork, DestroyedWhileTheServerNeverAnswers)
{
    TcpListener silent ("127.0.0.1", TcpListener::Mode::kSilent);
    bool called = false;
    auto c = config (nullptr, redirectTo ("https://127.0.0.1:" + juce::String (silent.port()) + "/newer"));
    c.timeoutMs = 30000;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        UpdateChecker checker (c);
        checker.checkNow ([&] (UpdateChecker::Result)
                          { called = true; });
        // Waits for the connection, so the destructor meets a request that is truly waiting for an
        // answer.
        pumpUntil ([&]
                   { return silent.connections() > 0; },
                   5000);
        EXPECT_EQ (silent.connections(), 1);
    }
    // The destructor's bound again, timeout plus 3 s, this time with a real connection.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 30000 + 3000);
    pumpUntil ([]
               { return false; },
               200);
    EXPECT_FALSE (called);
}
} // namespace solvane::tests
