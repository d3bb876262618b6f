#pragma once
// Decides, per machine and product version, whether OpenGL may be used, watches one GL start
// at a time and gives OpenGL up when anything goes wrong: a refusal of the scene, a failed
// context, a software renderer, or no first frame within a deadline. Its decisions live in
// GL.settings and every event gets a line in GL.log, both in the product's folder. A GL start
// that never finished (the process died inside the driver) is found on the next start and
// counted as a fall-back.
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace tarnwick::appkit
{
class GlContext;

// The stored use of OpenGL.
enum class GlMode
{
    automatic = 0, // "auto": OpenGL unless a fall-back is stored for this version
    live = 1,      // "live": always OpenGL, software renderers allowed
    off = 2        // "off": never OpenGL
};

// Whether a GL_RENDERER name is one of the common software implementations of OpenGL.
bool isSoftwareRenderer (std::string_view name);
// A text trimmed, its non-blank lines joined with " / ".
juce::String oneLine (const juce::String& text);
// Whether TARNWICK_GL_FAIL names this stage exactly ("create", "init" or "hang").
bool isFailureForced (const char* stage);

class GlGuard : private juce::Timer
{
public:
    struct Options
    {
        juce::String brand, product, version;
        juce::File folder;
        int healthyFrames = 3;
        int deadlineMs = 3000;
    };

    explicit GlGuard (Options options);
    ~GlGuard() override;

    // Installed by the host: the fall-back (reason, stuck) and whether the target can be seen.
    std::function<void (const juce::String&, bool)> fallBackHandler;
    std::function<bool()> isVisible;
    // Milliseconds of the high-resolution counter; tests put in a clock of their own.
    std::function<double()> clock;

    // Message thread: asked first by every attach.
    bool mayUseGl();
    // Message thread: opens a GL start record and starts the 100 ms watchdog.
    void watch (GlContext& context, juce::Component& target);
    void unwatch();
    // What the GL thread shares with the guard for one watch: the counters the host keeps, the
    // first failure reason and the renderer's name. The GL thread co-owns the block of its
    // watch, so that one left behind in the driver never touches a guard that has gone, and a
    // new watch starts with counters of its own.
    struct Live
    {
        // GL thread, once per native context, with the driver's GL_RENDERER (may be empty);
        // false refuses the context.
        bool contextCreated (const juce::String& driverRenderer);
        // Any thread: the first reason of a watch is kept, later ones are dropped.
        void fail (const juce::String& reason);
        juce::String reasonNow() const;
        juce::String rendererNow() const;

        std::atomic<int> frames { 0 };      // frames drawn since the watch began
        std::atomic<int> inCallback { 0 };  // GL callbacks in progress
        std::atomic<bool> forced { false }; // the stored mode is live

    private:
        mutable std::mutex lock;
        juce::String reason, renderer;
    };

    // The current watch's block (a new one from each watch).
    const std::shared_ptr<Live>& live() const { return shared; }
    bool contextCreated (const juce::String& driverRenderer) { return shared->contextCreated (driverRenderer); }
    void fail (const juce::String& reason) { shared->fail (reason); }
    // Message thread, from the watchdog: at most once per watch.
    void fallBack (const juce::String& reason, bool stuck);

    void closeTrial();
    void record (const juce::String& reason, const juce::String& renderer, const juce::String& version);
    void appendLog (const juce::String& reason, const juce::String& renderer, const juce::String& version) const;
    juce::File folder() const;

    GlMode storedMode() const;
    void setMode (GlMode mode);
    void tryAgain();

    // One watchdog step (the timer's callback).
    void tick();

    // Clears the values in memory and reads GL.settings again, without marking anything
    // changed: the guard writes GL.settings only in the saves after its own changes. A file that
    // is no readable settings is set aside, and values refused as XML are dropped.
    void reload();
    juce::PropertiesFile& settingsFile() { return *settings; }
    juce::String reasonNow() const { return shared->reasonNow(); }
    juce::String rendererNow() const { return shared->rendererNow(); }
    bool watching() const { return watchedComponent != nullptr; }
    bool fellBackNow() const { return fellBack; }
    bool healthyNow() const { return healthy; }

    // Guards of this process that hold an open GL start record, per folder.
    static std::map<juce::String, int>& openTrials();

    static constexpr int kTickMs = 100;
    static constexpr int kStuckTicks = 10;
    static constexpr double kLongGapMs = 400.0;

    bool trialOpen = false;

private:
    void timerCallback() override { tick(); }
    void save() { settings->save(); }
    double now() const;

    Options options;
    juce::File dir;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::StringArray refused; // keys of GL.settings whose values were refused, said once
    GlContext* watchedContext = nullptr;
    juce::Component* watchedComponent = nullptr;
    bool fellBack = false, healthy = false, trialRendererStored = false;
    juce::String trialKey;
    double deadline = 3000.0, visibleMs = 0.0, lastTick = 0.0;
    int stuckTicks = 0;
    std::shared_ptr<Live> shared = std::make_shared<Live>();
};
} // namespace tarnwick::appkit
