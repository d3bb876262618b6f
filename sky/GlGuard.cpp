/*
 * Decides from GL.settings whether OpenGL may start, then follows one start until it counts as
 * healthy or is given up. `watch` stores a trial record with the process id, and the timer's
 * `tick` closes it after enough frames or hands a failure to `fallBack`. The GL thread writes into
 * the shared Live block and `tick` polls that block, so file work and the handler stay off the GL
 * thread. A trial whose process has gone becomes a stored fall-back in the next `mayUseGl`.
 * Changes to the settings go in the order reload, change, save, which keeps what another process
 * stored meanwhile.
 */
#include "sky/GlGuard.h"

#include "processor/SettingsFileGuard.h"
#include "processor/SettingsRoot.h"
#include "sky/GlContext.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace tarnwick::appkit
{
namespace
{
constexpr const char* kSoftware[] = { "llvmpipe", "softpipe", "SwiftShader", "Apple Software Renderer",
                                      "GDI Generic", "Microsoft Basic Render Driver" };

// Folds ASCII letters only, whatever the locale. In "Mesa LLVMpipe" the word "llvmpipe" is found
// at i = 5, the last start tried, since 5 + 8 equals the 13 characters of the text.
bool containsIgnoringCase (std::string_view text, std::string_view word)
{
    const auto lower = [] (char c)
    { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c; };
    if (word.size() > text.size())
        return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
    {
        size_t j = 0;
        while (j < word.size() && lower (text[i + j]) == lower (word[j]))
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

bool asciiBlank (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips blanks at the front, copies the rest and shortens it from the back: "  Off\n" leaves
// "Off\n", then `end` goes from 4 to 3. Text of blanks alone gives an empty string.
juce::String trimAscii (const juce::String& s)
{
    auto start = s.getCharPointer();
    while (! start.isEmpty() && asciiBlank (*start))
        ++start;
    juce::String rest (start);
    int end = rest.length();
    while (end > 0 && asciiBlank (rest[end - 1]))
        --end;
    return rest.substring (0, end);
}

juce::String nowText()
{
    return juce::Time::getCurrentTime().toISO8601 (true);
}

// A process that no longer exists: a null signal fails with anything but EPERM.
bool processGone (int pid)
{
    return ::kill (pid, 0) != 0 && errno != EPERM;
}

// TARNWICK_GL_FAIL "hang": the GL thread waits here until the process ends, as in a driver
// call that never returns. Never destroyed: a condition variable with a waiter must not be.
void hangForever()
{
    static auto* mutex = new std::mutex();
    static auto* never = new std::condition_variable();
    std::unique_lock<std::mutex> l (*mutex);
    never->wait (l, []
                 { return false; });
}
} // namespace

// A word anywhere in the name is enough, as drivers add details around it. An empty name matches
// nothing and so does not count as software.
bool isSoftwareRenderer (std::string_view name)
{
    for (const auto* word : kSoftware)
        if (containsIgnoringCase (name, word))
            return true;
    return false;
}

// Keeps a log entry on one line even when a driver's text has several: "a\n\nb" becomes "a / b".
juce::String oneLine (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text.trim());
    juce::StringArray kept;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            kept.add (line);
    return kept.joinIntoString (" / ");
}

bool isFailureForced (const char* stage)
{
    const char* value = std::getenv ("TARNWICK_GL_FAIL");
    return value != nullptr && std::string_view (value) == stage;
}

std::map<juce::String, int>& GlGuard::openTrials()
{
    static std::map<juce::String, int> trials;
    return trials;
}

GlGuard::GlGuard (Options o)
    : options (std::move (o))
{
    clock = []
    { return juce::Time::getMillisecondCounterHiRes(); };
    dir = folder();
    dir.createDirectory();
    juce::PropertiesFile::Options po;
    po.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off JUCE's timed saving, so a group of changed values reaches the
    // file together, in an explicit save.
    po.millisecondsBeforeSaving = -1;
    // What JUCE's reader cannot survive is set aside or dropped first, as at every reload.
    const auto file = dir.getChildFile ("GL.settings");
    solvane::settings_file::setAsideIfUnreadable (file);
    settings = std::make_unique<juce::PropertiesFile> (file, po);
    solvane::settings_file::dropRefusedValues (settings->getAllProperties(), file, &refused);
}

GlGuard::~GlGuard()
{
    unwatch();
    if (trialOpen)
    {
        // An orderly end must not leave the record behind: the next start would find the id of a
        // process that has gone and count it as a death in the driver.
        reload();
        closeTrial();
        save();
    }
}

double GlGuard::now() const
{
    return clock();
}

juce::File GlGuard::folder() const
{
    // The folder in the options wins over TARNWICK_GL_DIR, and a relative path in that variable is
    // passed over for the default place.
    if (options.folder != juce::File())
        return options.folder;
    if (const char* env = std::getenv ("TARNWICK_GL_DIR"))
        if (juce::File::isAbsolutePath (env))
            return juce::File (env);
    auto base = settingsRoot();
#if JUCE_MAC
    base = base.getChildFile ("Application Support");
#endif
    return base.getChildFile (options.brand).getChildFile (options.product);
}

void GlGuard::reload()
{
    // Reading the file again changes nothing of ours: left marked as changed, the file would
    // write this copy back when the guard goes, over what others stored meanwhile. Another
    // process may have left anything there, and the next save tries every value as XML.
    solvane::settings_file::reload (*settings, &refused);
}

juce::String GlGuard::Live::reasonNow() const
{
    const std::lock_guard<std::mutex> l (lock);
    return reason;
}

juce::String GlGuard::Live::rendererNow() const
{
    const std::lock_guard<std::mutex> l (lock);
    return renderer;
}

bool GlGuard::mayUseGl()
{
    reload();
    const int pid = settings->getIntValue ("trialPid", 0);
    // Id 0 means no record. A record of this process may belong to another guard's running trial,
    // and one of a living process is still undecided, so both are left alone.
    if (pid != 0 && pid != static_cast<int> (::getpid()) && processGone (pid))
    {
        // The fall-back is stored under the version that died, not the running one. If 1.2 died
        // and 1.3 starts, the check further down sees two versions, clears the fall-back and tries
        // GL again.
        auto version = settings->getValue ("trialVersion").trim();
        if (version.isEmpty())
            version = options.version;
        record ("the last start with GL did not finish (process " + juce::String (pid) + ", "
                    + settings->getValue ("trialTime") + ")",
                settings->getValue ("trialRenderer"), version);
        for (const auto* key : { "trialPid", "trialTime", "trialVersion", "trialRenderer" })
            settings->removeValue (key);
        save();
    }

    reload();
    switch (storedMode())
    {
        case GlMode::off:
            return false;
        case GlMode::live:
            return true;
        case GlMode::automatic:
            break;
    }
    if (settings->getValue ("fallback").isEmpty())
        return true;
    const auto was = settings->getValue ("fallbackVersion");
    if (was == options.version)
        return false;
    appendLog ("a new version (" + options.version + ", was " + was + "): GL is tried again",
               settings->getValue ("fallbackRenderer"), {});
    for (const auto* key : { "fallback", "fallbackVersion", "fallbackRenderer" })
        settings->removeValue (key);
    save();
    return true;
}

// Both references are kept as plain pointers, so context and target must live until `unwatch` or
// the next `watch`. A GL thread has to take its block from `live()` after this call, or it counts
// into the block of the previous watch.
void GlGuard::watch (GlContext& context, juce::Component& target)
{
    stopTimer();
    if (watchedContext != nullptr)
        watchedContext->onFailure = nullptr;
    watchedContext = &context;
    watchedComponent = &target;

    // Zero counters, no reason and no renderer; a GL thread of an earlier watch keeps its own.
    shared = std::make_shared<Live>();
    trialRendererStored = fellBack = healthy = false;
    deadline = options.deadlineMs;
    visibleMs = 0.0;
    stuckTicks = 0;
    lastTick = now();

    // A second watch with the trial still open must not count this guard twice, or its single
    // `closeTrial` would leave the folder's count above zero.
    if (! trialOpen)
    {
        trialOpen = true;
        trialKey = dir.getFullPathName();
        ++openTrials()[trialKey];
    }
    reload();
    settings->setValue ("trialPid", static_cast<int> (::getpid()));
    settings->setValue ("trialTime", nowText());
    settings->setValue ("trialVersion", options.version);
    settings->removeValue ("trialRenderer");
    save();

    shared->forced = storedMode() == GlMode::live;
    // The callback holds `this`, which is why `unwatch` and a new `watch` clear it on the old
    // context.
    context.onFailure = [this] (const juce::String& message)
    { fail ("the GL context failed: " + message); };
    startTimer (kTickMs);
}

void GlGuard::unwatch()
{
    stopTimer();
    if (watchedContext != nullptr)
        watchedContext->onFailure = nullptr;
    watchedContext = nullptr;
    watchedComponent = nullptr;
}

bool GlGuard::Live::contextCreated (const juce::String& driverRenderer)
{
    if (isFailureForced ("hang"))
        hangForever();
    juce::String name = driverRenderer;
    if (const char* env = std::getenv ("TARNWICK_GL_RENDERER"); env != nullptr && *env != 0)
        name = env;
    {
        // The lock ends with this block because `fail` below takes the same non-recursive mutex
        // and would otherwise deadlock.
        const std::lock_guard<std::mutex> l (lock);
        renderer = name;
    }
    if (isSoftwareRenderer (name.toStdString()) && ! forced)
    {
        fail ("a software renderer: " + name);
        return false;
    }
    return true;
}

void GlGuard::Live::fail (const juce::String& why)
{
    const std::lock_guard<std::mutex> l (lock);
    if (reason.isNotEmpty())
        return;
    // An empty reason means "no failure" to `tick`, and an empty stored fall-back means "none" to
    // `mayUseGl`, so a blank reason is replaced by a text.
    reason = why.trim().isEmpty() ? juce::String ("a refusal without a reason") : why;
}

void GlGuard::tick()
{
    const double t = now();
    const double gap = t - lastTick;
    lastTick = t;
    // Reads the mode held in memory; a mode changed by another process shows up after the next
    // reload.
    shared->forced = storedMode() == GlMode::live;

    const auto why = reasonNow();
    const int running = shared->inCallback.load();
    const int drawn = shared->frames.load();
    bool visible = false;
    if (watchedComponent != nullptr)
        visible = isVisible ? isVisible() : watchedComponent->isShowing();

    // Checked before the healthy flag, so a failure after a good start still falls back. While a
    // callback runs it gets ten ticks, about a second, to return before the thread is reported as
    // stuck.
    if (why.isNotEmpty())
    {
        if (running <= 0)
            fallBack (why, false);
        else if (++stuckTicks == kStuckTicks)
            fallBack (why, true);
        return;
    }

    // Adds up visible time without a frame: at 100 ms a tick, a 3000 ms deadline takes about 30
    // visible ticks. A gap above 400 ms, as when the message thread was blocked, adds nothing, so
    // a busy host is not blamed on GL.
    if (gap <= kLongGapMs && visible && drawn == 0)
    {
        visibleMs += gap;
        if (visibleMs >= deadline)
        {
            fallBack ("no frame " + juce::String (options.deadlineMs / 1000.0, 1) + " s after the attach", running > 0);
            return;
        }
    }

    if (healthy)
        return;
    const auto name = rendererNow();
    // From here on the trial is closed, so a later death of the process no longer counts as an
    // unfinished start.
    if (drawn >= options.healthyFrames)
    {
        healthy = true;
        reload();
        closeTrial();
        const auto previous = settings->getValue ("healthyRenderer");
        if (previous.isNotEmpty() && previous != name)
            appendLog ("a new renderer, healthy (was " + previous + ")", name, {});
        settings->setValue ("healthyRenderer", name);
        settings->setValue ("healthyVersion", options.version);
        save();
    }
    else if (! trialRendererStored && name.isNotEmpty())
    {
        // Stored while the trial is still open, so that if the process dies now, the next start
        // can name the renderer in its record.
        trialRendererStored = true;
        reload();
        settings->setValue ("trialRenderer", name);
        save();
    }
}

void GlGuard::fallBack (const juce::String& why, bool stuck)
{
    if (fellBack)
        return;
    fellBack = true;
    stopTimer();
    reload();
    record (stuck ? why + " (the GL thread did not come back)" : why, rendererNow(), options.version);
    closeTrial();
    save();
    // Called last, with the timer stopped and the file written, so a new watch begun by the
    // handler is not undone here. It gets the plain reason; the remark about the thread goes into
    // the record.
    if (fallBackHandler)
        fallBackHandler (why, stuck);
}

// Changes the values in memory and writes the log line; the caller saves. The version stored here
// decides when `mayUseGl` tries GL again.
void GlGuard::record (const juce::String& why, const juce::String& name, const juce::String& version)
{
    settings->setValue ("fallback", why);
    settings->setValue ("fallbackVersion", version);
    settings->setValue ("fallbackRenderer", name);
    appendLog (why, name, version);
}

void GlGuard::appendLog (const juce::String& why, const juce::String& name, const juce::String& version) const
{
    const auto shownName = oneLine (name);
    const auto line = nowText() + "  " + options.product + " " + (version.isEmpty() ? options.version : version)
                      + "  " + (shownName.isEmpty() ? juce::String ("(renderer unknown)") : shownName) + "  "
                      + oneLine (why) + "\n";
    dir.getChildFile ("GL.log").appendText (line, false, false, "\n");
}

// Works on the values in memory, so the caller reloads before and saves after.
void GlGuard::closeTrial()
{
    if (! trialOpen)
        return;
    trialOpen = false;
    auto& trials = openTrials();
    auto found = trials.find (trialKey);
    if (found != trials.end())
    {
        // With two guards on one folder the first close takes the count from 2 to 1 and keeps the
        // record for the other; the second erases the entry and goes on to the keys.
        if (found->second-- > 1)
            return;
        trials.erase (found);
    }
    // Another process may have put its own trial in the file since, and that one must stay.
    if (settings->getIntValue ("trialPid", 0) == static_cast<int> (::getpid()))
        for (const auto* key : { "trialPid", "trialTime", "trialVersion", "trialRenderer" })
            settings->removeValue (key);
}

// A missing or unknown value counts as automatic.
GlMode GlGuard::storedMode() const
{
    const auto value = trimAscii (settings->getValue ("mode", "auto"));
    if (value.equalsIgnoreCase ("live"))
        return GlMode::live;
    if (value.equalsIgnoreCase ("off"))
        return GlMode::off;
    return GlMode::automatic;
}

// A stored fall-back stays: "live" passes over it, and back in "auto" it applies again.
void GlGuard::setMode (GlMode mode)
{
    reload();
    settings->setValue ("mode", mode == GlMode::live ? "live" : mode == GlMode::off ? "off"
                                                                                    : "auto");
    save();
}

// Clears the fall-back but not the mode, so with "off" GL stays unused. The log line comes first
// because it needs the renderer's name that is removed next.
void GlGuard::tryAgain()
{
    reload();
    appendLog ("tried again by hand", settings->getValue ("fallbackRenderer"), {});
    for (const auto* key : { "fallback", "fallbackVersion", "fallbackRenderer" })
        settings->removeValue (key);
    save();
}
} // namespace tarnwick::appkit
