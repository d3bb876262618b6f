/*
 * Asks an update site or GitHub for the newest release on a short-lived worker thread and hands
 * the result back through the message loop. A non-empty siteProduct selects the site; the same
 * helpers build the address, headers and fallback page for both sources, and each has its own
 * reader for the answer. Checker and worker meet only in a shared, reference-counted state whose
 * lock covers the request in flight, the owner pointer and the result. A finished check updates
 * the settings file, so a known newer version can be reported later without a request. Texts are
 * checked before they enter an address or header, and page links before they are shown.
 */
#include "update/UpdateChecker.h"

#include "update/FlatJson.h"
#include "update/SiteAnswer.h"
#include "update/VersionRules.h"

#include <utility>
#include <vector>

#ifndef SOLVANE_SITE_HOST
#error "SOLVANE_SITE_HOST must be set by the build"
#endif

namespace tarnwick::appkit
{
// What the worker thread touches. The checker and a running worker each hold a reference, so
// it lives until both are done with it.
struct UpdateChecker::Shared
{
    explicit Shared (Config c)
        : config (std::move (c))
    {
    }

    Config config;                    // the worker's copy (the settings hook is not called there)
    juce::CriticalSection lock;       // guards inFlight, owner and result
    Request* inFlight = nullptr;      // the request being executed
    UpdateChecker* owner = nullptr;   // null once the checker is gone
    std::atomic<bool> exit { false }; // the checker is going: stop as soon as possible
    std::atomic<bool> busy { false }; // a check runs or its result waits for the hand-over
    std::atomic<bool> alive { false };
    juce::WaitableEvent done { true }; // set when the worker has finished
    Result result;
};

namespace
{
using update::detail::isValidUtf8;

bool siteMode (const UpdateChecker::Config& c) { return c.siteProduct.isNotEmpty(); }

std::string utf8Of (const juce::String& s) { return s.toStdString(); }

juce::String fromUtf8 (const std::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }

// An empty string means refusal, and fetch then sends nothing. The key is checked before it is
// joined to the query: the characters isProductKey allows need no escaping.
juce::String urlFor (const UpdateChecker::Config& c, const juce::String& host)
{
    if (siteMode (c))
    {
        if (! update::isProductKey (c.siteProduct) || host.isEmpty())
            return {};
        return c.siteBase + "/api/latest?product=" + c.siteProduct + "&v=" + juce::String (update::siteVersion (utf8Of (c.version)));
    }
    if (! update::isRepository (c.repository))
        return {};
    // A tag prefix asks for a list of up to 20 releases to choose from, otherwise for one release
    // object. readGitHubWith must be given the matching listMode, because one answer is an array
    // and the other an object.
    return juce::String (update::kGitHubApi) + "/repos/" + c.repository
           + (c.tagPrefix.isNotEmpty() ? "/releases?per_page=20" : "/releases/latest");
}

juce::String headersFor (const UpdateChecker::Config& c)
{
    // The name is filtered first, so a line break or space in appName cannot end the header line
    // early or add another header.
    const auto agent = "User-Agent: " + update::userAgentName (c.appName) + "-UpdateChecker\r\n";
    if (siteMode (c))
        return agent + "Accept: application/json";
    return agent + "Accept: application/vnd.github+json\r\nX-GitHub-Api-Version: 2022-11-28";
}

// Empty when siteBase is malformed, which makes urlFor refuse.
juce::String hostFor (const UpdateChecker::Config& c)
{
    if (siteMode (c))
        return juce::String (update::hostOfBase (utf8Of (c.siteBase)));
    return update::kGitHubHost;
}

juce::String fallbackPage (const UpdateChecker::Config& c, bool listMode)
{
    if (siteMode (c))
        return c.productPage.isNotEmpty() ? c.productPage : c.siteBase;
    return "https://" + juce::String (update::kGitHubHost) + "/" + c.repository + (listMode ? "/releases" : "/releases/latest");
}

UpdateChecker::Result readSiteWith (const UpdateChecker::Config& c, std::string_view body)
{
    const auto a = update::readSiteAnswer (body);
    if (! a.ok)
        return {};
    UpdateChecker::Result r;
    r.found = true;
    r.latest = fromUtf8 (a.latest);
    // Whether the release is newer is decided here by comparing versions; the answer's own
    // outdated flag is not consulted.
    r.newer = update::remoteIsNewer (utf8Of (c.version), a.latest);
    r.url = update::pagePasses (a.url, utf8Of (c.siteBase)) ? fromUtf8 (a.url) : fallbackPage (c, false);
    r.notes = fromUtf8 (update::siteNotes (a.notes));
    return r;
}

UpdateChecker::Result readGitHubWith (const UpdateChecker::Config& c, const juce::String& body, bool listMode)
{
    const auto answer = juce::JSON::parse (body);
    juce::var release;
    juce::String tag;
    if (listMode)
    {
        const auto* list = answer.getArray();
        if (list == nullptr)
            return {};
        // Tags are kept in the order of the array, so the index from highestOf selects both the
        // tag and its release.
        std::vector<std::string> tags;
        tags.reserve ((std::size_t) list->size());
        for (const auto& entry : *list)
            tags.push_back (utf8Of (entry.getProperty ("tag_name", {}).toString().trim()));
        std::vector<update::Listed> listed;
        for (int i = 0; i < list->size(); ++i)
        {
            const auto& entry = list->getReference (i);
            const bool draft = entry.getProperty ("draft", false);
            const bool pre = entry.getProperty ("prerelease", false);
            // The flag is true only for a release that is neither a draft nor a prerelease.
            listed.push_back ({ tags[(std::size_t) i], ! draft && ! pre });
        }
        const auto prefix = utf8Of (c.tagPrefix);
        const int best = update::highestOf (listed, prefix);
        if (best < 0)
            return {};
        release = list->getReference (best);
        // Cutting by length relies on the chosen tag beginning with the prefix. With the prefix
        // "app-", the tag "app-v1.2.3" becomes "v1.2.3" here and "1.2.3" after stripV.
        tag = fromUtf8 (tags[(std::size_t) best].substr (prefix.size()));
    }
    else
    {
        if (! answer.isObject())
            return {};
        release = answer;
        tag = answer.getProperty ("tag_name", {}).toString();
    }

    const auto latest = UpdateChecker::stripV (tag);
    const auto latestUtf8 = utf8Of (latest);
    // A tag that is not a plain version gives an empty result with found false, so
    // handleAsyncUpdate leaves the remembered version alone.
    if (latest.isEmpty() || ! juce::CharacterFunctions::isDigit (latest[0]) || ! update::isTriple (latestUtf8))
        return {};
    UpdateChecker::Result r;
    r.found = true;
    r.latest = latest;
    r.newer = update::remoteIsNewer (utf8Of (c.version), latestUtf8);
    const auto page = utf8Of (release.getProperty ("html_url", {}).toString());
    // A link that is not on GitHub's host is replaced by an address built from the repository
    // name.
    r.url = update::isPageOn (page, update::kGitHubHost) ? fromUtf8 (page) : fallbackPage (c, listMode);
    r.notes = fromUtf8 (update::siteNotes (utf8Of (release.getProperty ("name", {}).toString())));
    return r;
}

// One request on the worker thread.
UpdateChecker::Result fetch (UpdateChecker::Shared& s)
{
    // In the result, reached says that a server answered and found that a usable release was read,
    // so a failed check can still be reached.
    const auto& c = s.config;
    const auto url = urlFor (c, hostFor (c));
    if (url.isEmpty())
        return {};

    std::unique_ptr<UpdateChecker::Request> request;
    if (c.requestHook)
        request = c.requestHook (juce::URL (url), headersFor (c), c.timeoutMs);
    else
        request = std::make_unique<UpdateChecker::WebRequest> (juce::URL (url), headersFor (c), c.timeoutMs);
    if (request == nullptr)
        return {};

    {
        // Registering under the lock closes a race with the destructor: either it sees this
        // request and cancels it, or exit is already set here and the request is never connected.
        const juce::ScopedLock sl (s.lock);
        if (s.exit)
            return {};
        s.inFlight = request.get();
    }

    std::string body;
    bool complete = false;
    const bool connected = request->connect();
    if (connected && ! s.exit && request->statusCode() == 200)
    {
        // The whole body gets twice the connection timeout, counted from here: 10000 ms allows 20
        // seconds. It is checked between reads, so a slow trickle of bytes cannot keep the loop
        // going.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * c.timeoutMs;
        char piece[UpdateChecker::kPiece];
        bool stopped = false;
        while (! s.exit && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            // Limits each read to what is left below kMaxBody, so the body cannot grow past it.
            const int room = juce::jmin (UpdateChecker::kPiece, UpdateChecker::kMaxBody - (int) body.size());
            if (room <= 0)
            {
                stopped = true;
                break;
            }
            const int n = request->read (piece, room);
            if (n <= 0)
                break;
            body.append (piece, (std::size_t) juce::jmin (n, room));
        }
        // A body that exactly fills the limit also counts as cut off, since nothing shows whether
        // more would follow.
        if ((int) body.size() >= UpdateChecker::kMaxBody)
            stopped = true;
        complete = ! stopped && ! s.exit && request->ended() && juce::Time::getMillisecondCounterHiRes() < deadline;
    }

    {
        // Cleared under the lock before the request is destroyed, so the destructor cannot call
        // cancel on a dead object.
        const juce::ScopedLock sl (s.lock);
        s.inFlight = nullptr;
    }
    request.reset();

    UpdateChecker::Result r;
    r.reached = connected;
    // A status other than 200 ends here too, because its body was never read; reached keeps the
    // outcome of connect.
    if (s.exit || body.empty())
        return r;

    if (siteMode (c))
    {
        // A partial site answer is dropped, yet reached is set, so the time of the check is still
        // recorded.
        r = complete ? readSiteWith (c, body) : UpdateChecker::Result {};
        r.reached = true;
        return r;
    }
    if (! isValidUtf8 (body))
        return r;
    r = readGitHubWith (c, juce::String::fromUTF8 (body.data(), (int) body.size()), ! c.tagPrefix.isEmpty());
    // The reader returned a fresh Result, so reached has to be set again; a non-empty body proves
    // the connection.
    r.reached = true;
    return r;
}
} // namespace

//==============================================================================
UpdateChecker::Config::Config()
    : siteBase ("https://" SOLVANE_SITE_HOST)
{
}

// siteBase keeps the default from Config's constructor. The card's views go through std::string
// because a string_view need not end in a NUL.
UpdateChecker::Config updateConfigFor (const ProductCard& card, juce::String version)
{
    UpdateChecker::Config c;
    c.appName = juce::String (std::string (card.updateName));
    c.version = std::move (version);
    c.siteProduct = juce::String (std::string (card.updateKey));
    c.productPage = juce::String (std::string (card.page));
    return c;
}

namespace update
{
namespace
{
bool isNameChar (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}
} // namespace

juce::String userAgentName (const juce::String& appName)
{
    juce::String out;
    for (auto c : appName)
        if (isNameChar (c))
            out << juce::String::charToString (c);
    return out;
}

// Accepts exactly one slash with a name on each side: "owner/name" passes, while "owner/", "/name"
// and "a/b/c" do not. Parts "." and ".." are refused because they would change the path of the
// address.
bool isRepository (const juce::String& repository)
{
    const int slash = repository.indexOfChar ('/');
    if (slash <= 0 || slash != repository.lastIndexOfChar ('/') || slash == repository.length() - 1)
        return false;
    // The user agent filter serves as a test here: if it drops a character, the part contained one
    // that is not allowed.
    for (auto part : { repository.substring (0, slash), repository.substring (slash + 1) })
        if (part == "." || part == ".." || userAgentName (part) != part)
            return false;
    return true;
}

// One to 64 lower-case letters, digits or hyphens, not starting with a hyphen.
bool isProductKey (const juce::String& key)
{
    if (key.isEmpty() || key.length() > 64 || key[0] == '-')
        return false;
    for (auto c : key)
        if (! ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}
} // namespace update

//==============================================================================
UpdateChecker::WebRequest::WebRequest (const juce::URL& url, const juce::String& headers, int timeoutMs)
    : stream (url, false),
      secure (url.toString (false).startsWith ("https://"))
{
    // Redirects are not followed, so the answer can only come from the address that was built;
    // fetch treats a redirect status like any other that is not 200.
    stream.withExtraHeaders (headers).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);
}

bool UpdateChecker::WebRequest::connect()
{
    if (cancelled || ! secure)
        return false;
    // JUCE 7's curl stream reports success when curl gave up before any answer (a refused
    // connection, a failed certificate check): such a stream has an error and no status. An
    // error after a status (a body cut short) is a reached server whose body never ends.
    return stream.connect (nullptr) && stream.getStatusCode() > 0;
}

int UpdateChecker::WebRequest::statusCode() { return stream.getStatusCode(); }

int UpdateChecker::WebRequest::read (void* buffer, int maxBytes)
{
    if (cancelled)
        return 0;
    const int n = stream.read (buffer, maxBytes);
    if (n > 0)
        bytesRead += n;
    return n;
}

// Tells a complete body from a broken-off one. With 500 bytes announced and 300 read, the last
// comparison gives false and fetch does not count the body as complete.
bool UpdateChecker::WebRequest::ended()
{
    if (cancelled || stream.isError() || ! stream.isExhausted())
        return false;
    const auto total = stream.getTotalLength();
    // No length was announced, so the end of an error-free stream is the only evidence there is.
    if (total < 0)
        return true;
    const auto encoding = stream.getResponseHeaders()["Content-Encoding"].trim();
    // For an encoded body the announced length counts encoded bytes, while bytesRead may count
    // decoded ones, so the two cannot be compared.
    if (encoding.isNotEmpty() && ! encoding.equalsIgnoreCase ("identity"))
        return true;
    return bytesRead >= total;
}

void UpdateChecker::WebRequest::cancel()
{
    // The flag goes first, so a connect or read that begins after this gives up by itself.
    cancelled = true;
    stream.cancel();
}

//==============================================================================
namespace
{
// Keeps the timeout between 1 and 30 seconds: 500 becomes 1000 and 60000 becomes 30000. The
// destructor's wait is derived from it.
UpdateChecker::Config clamped (UpdateChecker::Config c)
{
    c.timeoutMs = juce::jlimit (1000, 30000, c.timeoutMs);
    return c;
}
} // namespace

UpdateChecker::UpdateChecker (Config c)
    : config (clamped (std::move (c))),
      shared (std::make_shared<Shared> (config))
{
    shared->owner = this;
    if (auto* f = file())
    {
        if (config.reloadSettings)
            config.reloadSettings (*f);
        else
            f->reload();
        // Forgets a remembered version that is no longer newer than the running one, as after the
        // user has updated.
        const auto seen = f->getValue (config.keyLastSeen);
        if (seen.isNotEmpty() && ! update::remoteIsNewer (utf8Of (config.version), utf8Of (seen)))
        {
            f->removeValue (config.keyLastSeen);
            f->saveIfNeeded();
        }
    }
}

UpdateChecker::~UpdateChecker()
{
    {
        // With owner cleared under the lock, the worker can post no further update. Holding the
        // lock also keeps the request alive during cancel, since the worker needs it to clear
        // inFlight.
        const juce::ScopedLock sl (shared->lock);
        shared->exit = true;
        shared->owner = nullptr;
        if (shared->inFlight != nullptr)
            shared->inFlight->cancel();
    }
    // The wait has a limit, at most 33 seconds with the clamped timeout. A worker that outlasts it
    // still has its own reference to the shared state.
    if (shared->alive)
        shared->done.wait (config.timeoutMs + 3000.0);
    // Comes last, to remove an update the worker posted before owner was cleared.
    cancelPendingUpdate();
}

// May be null, so callers test it and then skip reading or storing.
juce::PropertiesFile* UpdateChecker::file() const { return config.settings ? config.settings() : nullptr; }

void UpdateChecker::checkNow (std::function<void (Result)> cb)
{
    // Replaced even while a check is running: the result of that check goes to the newest
    // callback, and the earlier one is not called.
    callback = std::move (cb);
    if (shared->busy)
        return;

    shared->busy = true;
    shared->alive = true;
    // Must precede the launch; a reset after it could erase the signal of a worker that had
    // already finished.
    shared->done.reset();
    // The worker captures this reference and not the checker, which may be destroyed first.
    auto s = shared;
    const auto name = config.appName + " UpdateChecker";
    const bool started = juce::Thread::launch ([s, name]
                                               {
        juce::Thread::setCurrentThreadName (name);
        const auto r = fetch (*s);
        {
            // The hand-over and the end of this worker are one step under the lock: the
            // hand-over takes the lock before it lets a new check start, so the next worker's
            // alive flag and done event are never those of this one.
            const juce::ScopedLock sl (s->lock);
            if (! s->exit && s->owner != nullptr)
            {
                s->result = r;
                s->owner->triggerAsyncUpdate();
            }
            s->alive = false;
            s->done.signal();
        }
        // Runs outside the lock and after done is signalled, so the checker may already be gone by
        // then.
        if (s->config.afterHandOver)
            s->config.afterHandOver(); });
    if (! started)
    {
        shared->busy = false;
        shared->alive = false;
        shared->done.signal();
        // Without a worker there is no hand-over, so the callback runs right here, before checkNow
        // returns, with an empty result.
        if (auto f = std::exchange (callback, nullptr))
            f (Result {});
    }
}

void UpdateChecker::handleAsyncUpdate()
{
    Result r;
    {
        const juce::ScopedLock sl (shared->lock);
        r = shared->result;
    }
    // Cleared after the result is copied and before the callback runs, so the callback may start a
    // new check without this result being lost.
    shared->busy = false;

    if (r.found)
    {
        // A newer release is remembered, and one that is not newer erases the remembered version.
        // When nothing was found, the stored value stays.
        if (r.newer && r.latest.isNotEmpty())
            storeOutdated (r.latest);
        else if (auto* f = file())
        {
            f->removeValue (config.keyLastSeen);
            f->saveIfNeeded();
        }
    }
    // For the site, reaching the server is enough to record the time of the check; for GitHub a
    // usable release must have been read.
    if (r.found || (siteMode (config) && r.reached))
        if (auto* f = file())
        {
            f->setValue (config.keyLastCheck, juce::String (juce::Time::currentTimeMillis()));
            f->saveIfNeeded();
        }

    // The member is emptied before the call, so a callback that calls checkNow can install its
    // successor.
    if (auto f = std::exchange (callback, nullptr))
        f (r);
}

void UpdateChecker::storeOutdated (const juce::String& latest)
{
    if (auto* f = file())
    {
        f->setValue (config.keyLastSeen, latest);
        f->setValue (config.keyLastCheck, juce::String (juce::Time::currentTimeMillis()));
        f->saveIfNeeded();
    }
}

bool UpdateChecker::updateAvailable() const
{
    auto* f = file();
    if (f == nullptr)
        return false;
    const auto seen = f->getValue (config.keyLastSeen);
    // Compared again on each call, so a stored version that is not newer than the running one is
    // not reported.
    return seen.isNotEmpty() && update::remoteIsNewer (utf8Of (config.version), utf8Of (seen));
}

void UpdateChecker::setAutoCheckEnabled (bool enabled)
{
    if (auto* f = file())
    {
        f->setValue (config.keyAutoCheck, enabled);
        f->saveIfNeeded();
    }
}

juce::String UpdateChecker::sourceHost() const { return hostFor (config); }

// Uses the same helpers as the worker, so it shows the address a check would request, or an empty
// string where fetch would refuse.
juce::String UpdateChecker::requestUrl() const { return urlFor (config, sourceHost()); }

juce::String UpdateChecker::requestHeaders() const { return headersFor (config); }

UpdateChecker::Result UpdateChecker::readSite (std::string_view body) const { return readSiteWith (config, body); }

UpdateChecker::Result UpdateChecker::readGitHub (const juce::String& body, bool listMode) const
{
    return readGitHubWith (config, body, listMode);
}

// Drops the "v" only in front of a version: " v1.2.3 " gives "1.2.3", while "vnext" stays as it
// is.
juce::String UpdateChecker::stripV (juce::String tag)
{
    tag = tag.trim();
    if ((tag.startsWithChar ('v') || tag.startsWithChar ('V')) && update::isTriple (utf8Of (tag.substring (1))) && juce::CharacterFunctions::isDigit (tag[1]))
        return tag.substring (1);
    return tag;
}
} // namespace tarnwick::appkit
