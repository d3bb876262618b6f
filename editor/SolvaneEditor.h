#pragma once
// The product's window content. The face is drawn for 1360 x 765 design pixels on an inner
// component, the canvas, which the editor scales by one factor, the zoom, so the whole face
// grows and shrinks as one picture. The zoom (0.7..2.0) follows the window's size, is kept
// machine-wide in the product settings file and is lowered at start until the face fits the
// screen; in the standalone window the face can go full screen, where the canvas grows in
// design units to the screen's shape. The editor polls the processor 30 times a second.
#include "appkit/IconButton.h"
#include "appkit/PerfBadge.h"
#include "appkit/ProductHeader.h"
#include "appkit/VersionBadge.h"
#include "appkit/VersionStamp.h"
#include "editor/FaceButtons.h"
#include "editor/InputButton.h"
#include "editor/Knob.h"
#include "editor/LatchButton.h"
#include "editor/ProStrip.h"
#include "editor/ProSwitch.h"
#include "editor/SkySlot.h"
#include "editor/StartWords.h"
#include "editor/Theme.h"
#include "editor/TimedCallback.h"
#include "editor/WindowSize.h"
#include "processor/SolvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace solvane
{
class SolvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit SolvaneEditor (SolvaneProcessor& processor);
    ~SolvaneEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // The canvas's painting and layout.
    void paintCanvas (juce::Graphics&);
    void paintGround (juce::Graphics&, float width, float height, float groundTop);
    void layout();
    // The rows, strip, clips and PRO switch at the current fold.
    void placeControls();

    // The room the face may take on its screen, in editor pixels; 0 x 0 without a display.
    ui::winsize::Size screenArea() const;
    void fitToScreen();
    void zoomTo (double zoom);
    void saveSize();

    // Full screen, in the standalone window only.
    bool inStandalone() const;
    bool isFullScreen() const;
    void enterFullScreen();
    void leaveFullScreen();
    void showFullScreenGlyph();

    // One tick (the 30 Hz timer), the pull of state into the controls, the load figures.
    void tick() { timerCallback(); }
    void pull();
    void pushLoad();

    // Opens the second row's panel as the PRO strip's click does (when it is closed).
    void openProPanel()
    {
        if (! proOpen)
            toggleFold();
    }

    // Menus and their answers.
    juce::PopupMenu setupMenu();
    void setupChosen (int id);
    void showSetup();
    void showInputMenu();

    // The standalone host's input picker: built once per process, its label's words ("IN –"
    // without a picker or inputs), and the load slot's width with or without the label.
    void startInputs();
    juce::PopupMenu inputMenu();
    static juce::String inputWords();
    int loadSlotWidth() const;
    // The DSP-load badge's and the version stamp's actions: the load panel in a call-out box,
    // the about panel over the whole face.
    void showLoadPanel();
    void showAbout();
    // The audition loop: the loop menu and the Play button's start and stop. The face keeps
    // both buttons hidden, so only these two ever load or start a loop.
    void showLoopMenu();
    void togglePlay();

    // The compare registers: how many, selecting one (nothing while a gesture is open), and
    // bringing the header's compare cell in line with the history.
    int registerCount() const;
    void selectRegister (int reg);
    void pushCompareModel();
    tarnwick::appkit::chrome::CompareModel compareModel() const;
    // The preset list the header's preset cell shows.
    tarnwick::appkit::presetmenu::Input presetInput() const;
    juce::PopupMenu presetMenu();
    juce::PopupMenu registerMenu (int reg);
    void showPresetMenu (juce::Component& at);
    void showRegisterMenu (int reg);

    // The header's theme: the face's colours on a clear bar, so that the sky shows through.
    static tarnwick::appkit::chrome::ChromeTheme headerTheme();

    // Canvas, knob and panel access for the face's tools and tests.
    juce::Component& canvasComponent() { return canvas; }
    std::array<ui::Knob*, 14> knobs();

    struct Aspect : juce::ComponentBoundsConstrainer
    {
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool, bool, bool, bool) override;
        std::function<bool()> passThrough;
    };

    struct Canvas : juce::Component
    {
        explicit Canvas (SolvaneEditor& e)
            : owner (e)
        {
        }
        void paint (juce::Graphics& g) override { owner.paintCanvas (g); }
        void resized() override { owner.layout(); }
        SolvaneEditor& owner;
    };

    // Clips its children to its bounds and takes no clicks itself.
    struct Clip : juce::Component
    {
        Clip() { setInterceptsMouseClicks (false, true); }
    };

    // One header slot: DSP-load badge (when there is one) and power button.
    struct LoadRun : juce::Component
    {
        LoadRun (juce::Component* perf, ui::PowerButton& power);
        void resized() override;
        // Room for the badge's longest text.
        static int loadWidth();
        juce::Component* perf;
        ui::PowerButton* power;
        juce::Component* input = nullptr;
    };

    // What the load figures last shown were.
    struct LoadShown
    {
        int latencySamples = -1;
        double latencyMs = 0.0;
        float load = 0.0f;
    };
    // Whether new figures would change what the badge shows (the load to one decimal).
    static bool loadChanged (const LoadShown& shown, int latencySamples, float load);
    // The version stamp's header slot for a text of this width: the width to the nearest pixel
    // (halves to even), room for the update dot or a margin, and the slot's insets.
    static int stampSlotWidth (float textWidth, bool updateShown);

    // Layout values and view state, read by tests.
    int canvasBottom = 0, stripLine = 0, row1Line = 0, foldPx = 0;
    bool proOpen = false;
    float fold = 0.0f, foldFrom = 0.0f;
    double foldStart = 0.0;
    juce::Rectangle<int> panelArea, skyBounds;
    LoadShown loadShown;
    ui::winsize::Size storedSize, ownSize;
    bool userSized = false, cornerDragged = false;
    double userSizedAt = 0.0;

private:
    friend struct EditorProbe; // the tests' view of the parts

    void timerCallback() override;
    params::Handle handle (const char* id, bool withHook = true);
    void foldStep();
    void toggleFold();
    void runStartHooks();
    void runPerfHooks();
    void runWord (ui::startvars::OpenWord word);
    void wireChrome();
    void installKnobFunctions();
    void installTooltips();
    void switchPro();
    void togglePower();
    void showFullScreenSlot (bool fullScreen);
    juce::Rectangle<int> blisterArea() const;
    void pullChrome();
    void wireInputLabel();
    void pullInputWords();
    void setUpLoopButtons();
    void pullPlay();
    void choosePreset (const tarnwick::appkit::presetmenu::Step& step);
    bool gestureOpen() const { return workspace->gestureDepth > 0; }
    tarnwick::appkit::chrome::MenuLook& menuLook();

    juce::Image groundImage; // paintGround's pixels, for the scale and ground line it was made at
    float groundScale = 0.0f, groundLine = 0.0f;
    bool fullScreenShown = false;
    bool startHooksDone = false, perfHooksDone = false;
    std::unique_ptr<ui::TimedCallback> perfTimer;

    SolvaneProcessor& processor;
    Workspace* workspace;
    juce::PropertiesFile* settings;
    juce::TooltipWindow tooltips { this, 600 };
    Aspect aspect;
    Canvas canvas { *this };
    ui::GearButton gear;
    ui::PowerButton power;
    tarnwick::appkit::VersionStamp stamp;
    tarnwick::appkit::PerfBadge perf;
    ui::InputButton inputButton;
    LoadRun loadRun { &perf, power };
    tarnwick::appkit::IconButton enterGlyph { tarnwick::appkit::IconButton::kEnterFullScreen };
    tarnwick::appkit::IconButton leaveGlyph { tarnwick::appkit::IconButton::kLeaveFullScreen };
    tarnwick::appkit::chrome::ProductHeader header;
    params::Handle powerHandle;
    tarnwick::appkit::VersionBadge badge; // owns the about panel; never shown itself
    std::unique_ptr<SkySlot> sky;
    bool skyLog = false;
    int logTicks = 0;

    ui::Knob interval, amount, decay, tone, mix;
    ui::LatchButton freeze;
    ui::Knob voiceB, bLevel, predelay, bloom, mod, density, lowCut, duck, output;
    ui::ProStrip proStrip;
    Clip rowsClip, row2Clip;
    ui::ProSwitch proSwitch;
    juce::TextButton loopButton { "Loop" }, playButton { "Play" };

    int revisionSeen = -1;
    std::array<bool, 3> rowsShown {};
    bool rowsSeen = false;
    bool proSeen = false, proShown = false;
    bool presetModifiedSeen = false;
    juce::String presetSeen;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SolvaneEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SolvaneEditor)
};

// Lays the visible components out in one row of equal cells, at most maxCell wide, centred in
// the area.
void rowOf (std::initializer_list<juce::Component*> components, juce::Rectangle<int> area, int maxCell);
} // namespace solvane
