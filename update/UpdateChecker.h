#pragma once
// Asks, on request, whether a newer release of the product exists: one HTTPS GET on a worker
// thread to the maker's update site (site mode) or to GitHub's releases API (GitHub mode),
// read by the rules of VersionRules/SiteAnswer, handed to the message thread, where a newer
// version is remembered in the product settings file and the asker's one-shot callback runs.
//
// The worker shares only a reference-counted state object with the checker, so a worker that
// outlives the checker's bounded wait in its destructor finds that state still alive and its
// owner gone, and ends without touching anything freed.
#include "update/ProductCard.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

namespace tarnwick::appkit
{
class UpdateChecker : private juce::AsyncUpdater
{
public:
    struct Result
    {
        bool found = false;  // a valid answer with a version was read
        bool newer = false;  // that version is newer than the running one
        juce::String latest; // X.Y.Z
        juce::String url;    // the page to open for it
        juce::String notes;  // plain text, length-limited
        bool reached = false;
    };

    // An HTTP GET. cancel() may be called from another thread.
    class Request
    {
    public:
        virtual ~Request() = default;
        virtual bool connect() = 0;
        virtual int statusCode() = 0;
        virtual int read (void* buffer, int maxBytes) = 0;
        virtual bool ended() = 0; // the body was read completely
        virtual void cancel() = 0;
    };

    // Over juce::WebInputStream (libcurl). Only https:// URLs are requested, and no redirect is
    // followed, so the request never leaves the host and scheme it was made for; the peer's
    // certificate is verified by curl against the system's trusted roots.
    class WebRequest : public Request
    {
    public:
        WebRequest (const juce::URL& url, const juce::String& headers, int timeoutMs);
        bool connect() override;
        int statusCode() override;
        int read (void* buffer, int maxBytes) override;
        bool ended() override;
        void cancel() override;

    private:
        juce::WebInputStream stream;
        std::atomic<bool> cancelled { false };
        juce::int64 bytesRead = 0;
        const bool secure;
    };

    using RequestHook = std::function<std::unique_ptr<Request> (const juce::URL&, const juce::String& headers, int timeoutMs)>;

    struct Config
    {
        juce::String repository; // GitHub mode: owner/name
        juce::String tagPrefix;  // GitHub mode: non-empty picks the highest tag with this prefix
        juce::String appName;    // thread name and User-Agent
        juce::String version;    // the running version
        std::function<juce::PropertiesFile*()> settings;
        // Reads the settings file again at construction; empty: the file's own reload. A file
        // shared with other processes gives one that waits for them only so long.
        std::function<void (juce::PropertiesFile&)> reloadSettings;
        juce::String keyLastSeen { "updateLastSeenLatest" };
        juce::String keyLastCheck { "updateLastCheckEpoch" };
        juce::String keyAutoCheck { "updateAutoCheck" };
        juce::int64 intervalMs = 86400000; // nothing reads it
        int timeoutMs = 5000;
        juce::String siteProduct; // non-empty selects site mode
        juce::String siteBase;    // "https://" and the maker's host, no path
        juce::String productPage; // opened when the answer names no page
        RequestHook requestHook;  // empty: WebRequest
        // Tests: runs on the worker thread as its last step, after the result is handed over.
        std::function<void()> afterHandOver;

        Config();
    };

    static constexpr int kMaxBody = 1048576;
    static constexpr int kPiece = 1024;

    explicit UpdateChecker (Config config);
    ~UpdateChecker() override;

    // Starts a check; callback runs once on the message thread with its result. A check that is
    // running or waiting to be handed over is not repeated: the newest callback gets its result.
    void checkNow (std::function<void (Result)> callback);
    bool updateAvailable() const;
    void setAutoCheckEnabled (bool enabled);
    juce::String sourceHost() const;

    // The request this checker makes (empty URL when it makes none) and its header lines.
    juce::String requestUrl() const;
    juce::String requestHeaders() const;

    Result readSite (std::string_view body) const;
    Result readGitHub (const juce::String& body, bool listMode) const;
    static juce::String stripV (juce::String tag);

    const Config config;

    struct Shared;

private:
    void handleAsyncUpdate() override;
    void storeOutdated (const juce::String& latest);
    juce::PropertiesFile* file() const;

    std::function<void (Result)> callback;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

// Site-mode configuration for a product: appName = updateName, siteProduct = updateKey,
// productPage = page.
UpdateChecker::Config updateConfigFor (const ProductCard& card, juce::String version);

namespace update
{
// appName with only A-Z, a-z, 0-9, ".", "_" and "-" kept, for the User-Agent header.
juce::String userAgentName (const juce::String& appName);
// A GitHub repository as owner/name of those same characters (neither "." nor "..").
bool isRepository (const juce::String& repository);
// 1 to 64 characters of a-z, 0-9 and "-", not starting with "-".
bool isProductKey (const juce::String& key);

inline constexpr const char* kGitHubHost = "github.com";
inline constexpr const char* kGitHubApi = "https://api.github.com";
} // namespace update
} // namespace tarnwick::appkit
