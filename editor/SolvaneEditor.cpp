/*
 * Runs the plug-in's window: sizes it, scales a canvas to fit it, folds a second row of knobs in
 * and out, and paints the ground the sky fades into. resized() finds the canvas's own size and
 * scale, layout() derives the fixed lines from that size, and placeControls() sets the controls
 * from those lines and the fold. The fold's offset foldPx is shared with the painting, so the
 * ground rises together with the controls. ownSize holds the size the editor chose itself, and
 * resized() takes a different one for the user's. The sky is placed and built at the end of the
 * constructor and detached first in the destructor.
 */
#include "editor/SolvaneEditor.h"

#include "editor/DirectBlit.h"
#include "editor/WholePixelCache.h"

#include "editor/AboutConfig.h"

#include "appkit/FontShim.h"
#include "editor/StartWords.h"
#include "editor/Theme.h"
#include "update/Card.h"

#include <cmath>

namespace solvane
{
namespace ws = ui::winsize;

namespace
{
// In seconds, for userSizedAt; the fold's clock stays in milliseconds.
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

// The header's backdrop: the bar, and the blister below it with a soft right shoulder.
juce::Path headerBackdrop (float width, juce::Rectangle<int> blister)
{
    juce::Path p;
    // Without a blister the backdrop is the plain bar, 30 units high.
    if (blister.isEmpty())
    {
        p.addRectangle (0.0f, 0.0f, width, 30.0f);
        return p;
    }
    const auto left = (float) blister.getX();
    const auto bottom = (float) (blister.getBottom() - 1);
    const auto right = left + (float) blister.getWidth();
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (0.0f, 30.0f);
    p.lineTo (left, 30.0f);
    p.lineTo (left, bottom);
    p.lineTo (right - 42.0f, bottom);
    // The shoulder takes the last 42 units: 30 for the curve and 12 flat along the bar's edge. The
    // smoothstep of a falls from 1 to 0, so the line leaves the bottom and meets the bar without a
    // kink. With the bottom at 80, step 15 has a = 0.5 and lies at 30 + 50 * 0.5 = 55, halfway.
    for (int i = 1; i <= 30; ++i)
    {
        const float u = (float) i / 30.0f;
        const float a = juce::jlimit (0.0f, 1.0f, 1.0f - u);
        p.lineTo (right - 42.0f + 30.0f * u, 30.0f + (bottom - 30.0f) * a * a * (3.0f - 2.0f * a));
    }
    p.lineTo (right, 30.0f);
    p.lineTo (width, 30.0f);
    p.lineTo (width, 0.0f);
    p.closeSubPath();
    return p;
}
} // namespace

void rowOf (std::initializer_list<juce::Component*> components, juce::Rectangle<int> area, int maxCell)
{
    int n = 0;
    for (auto* c : components)
        n += c->isVisible() ? 1 : 0;
    // Also keeps the division below from dividing by zero.
    if (n == 0)
        return;
    // Visible components share the width equally up to maxCell, and the row is centred. Six in a
    // width of 1200 would get 200 each, are held to 168, and start 600 - 504 = 96 from the left
    // edge. Hidden ones keep their old bounds and leave no gap.
    const int cell = std::min (area.getWidth() / n, maxCell);
    int x = area.getX() + area.getWidth() / 2 - (n * cell) / 2;
    for (auto* c : components)
        if (c->isVisible())
        {
            c->setBounds (x, area.getY(), cell, area.getHeight());
            x += cell;
        }
}

//==============================================================================
// The chrome in the face's colours; the bar is clear so that the sky shows through it.
tarnwick::appkit::chrome::ChromeTheme SolvaneEditor::headerTheme()
{
    tarnwick::appkit::chrome::ChromeTheme t;
    t.background = juce::Colours::transparentBlack;
    t.line = theme::line;
    t.accent = theme::violet;
    t.accent2 = theme::orange;
    t.text = theme::text;
    t.textDim = theme::textDim;
    t.ink = juce::Colours::white;
    return t;
}

SolvaneEditor::LoadRun::LoadRun (juce::Component* perfBadge, ui::PowerButton& powerButton)
    : perf (perfBadge),
      power (&powerButton)
{
    if (perf != nullptr)
        addAndMakeVisible (perf);
    addAndMakeVisible (power);
}

int SolvaneEditor::LoadRun::loadWidth()
{
    // Measured on a fixed long reading rather than the current one, so the power button does not
    // shift as the numbers change.
    const auto font = tarnwick::appkit::fontshim::sansSerif (11.0f, true);
    return (int) std::ceil (font.getStringWidthFloat ("8888 smp  100.0%")) + 2;
}

void SolvaneEditor::LoadRun::resized()
{
    const int h = getHeight();
    int x = 0;
    if (input != nullptr)
    {
        input->setBounds (0, 0, input->getWidth(), h);
        x = input->getWidth() + 18;
    }
    if (perf != nullptr)
        perf->setBounds (x, 0, loadWidth(), h);
    // The badge's width is reserved even when there is no badge, so the button sits in the same
    // place either way.
    power->setBounds (x + loadWidth() + 10, 0, 26, h);
}

bool SolvaneEditor::loadChanged (const LoadShown& shown, int latencySamples, float load)
{
    // The load is compared as the text shown, with one decimal: 12.31 and 12.34 both read 12.3 and
    // count as no change.
    return latencySamples != shown.latencySamples || juce::String (load, 1) != juce::String (shown.load, 1);
}

void SolvaneEditor::Aspect::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                         const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // In full screen the window's size is taken as it comes; constraining it would leave the
    // editor short of the screen.
    if (passThrough && passThrough())
        return;
    const auto size = ws::constrain ({ bounds.getWidth(), bounds.getHeight() }, { previous.getWidth(), previous.getHeight() });
    bounds.setSize (size.width, size.height);
}

//==============================================================================
params::Handle SolvaneEditor::handle (const char* id, bool withHook)
{
    auto* param = processor.apvts.getParameter (id);
    if (! withHook)
        return params::Handle (param);
    // Counts the workspace's open gestures and brackets them in the compare history, so that
    // a drag becomes one step and compare actions wait until it ends.
    auto* w = workspace;
    // The hook captures the workspace pointer and not the editor, so it does not depend on the
    // editor being alive. The workspace belongs to the processor.
    return params::Handle (param, [w] (bool opening, const juce::String& name)
                           {
                               if (opening)
                               {
                                   ++w->gestureDepth;
                                   w->history.beginGesture (name);
                               }
                               else if (w->gestureDepth > 0)
                               {
                                   --w->gestureDepth;
                                   w->history.endGesture();
                               } });
}

// handle() uses processor and workspace while the members are still being initialised, so both
// must be declared ahead of the knobs in the class.
SolvaneEditor::SolvaneEditor (SolvaneProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      workspace (&p.workspace),
      settings (p.settings->file.get()),
      stamp (p.updateChecker, p.pluginFormat()),
      perf (about::perfConfig()),
      header (
          kCard, [] (juce::Graphics&, juce::Rectangle<float>, bool) {}, headerTheme(), { 30.0f, 50.0f, false }, 4),
      powerHandle (p.bypass),
      badge (p.updateChecker, about::badgeConfig(), p.pluginFormat()),
      interval (handle ("interval"), ui::Knob::large, "Interval", 6),
      amount (handle ("amount"), ui::Knob::large, "Amount", 0),
      decay (handle ("decay"), ui::Knob::large, "Decay", 0),
      tone (handle ("tone"), ui::Knob::large, "Tone", 0),
      mix (handle ("mix"), ui::Knob::large, "Mix", 0),
      freeze (handle ("freeze", false), "FREEZE"),
      voiceB (handle ("voiceb"), ui::Knob::compact, "Voice B", 6),
      bLevel (handle ("voiceblevel"), ui::Knob::compact, "B level", 0),
      predelay (handle ("predelay"), ui::Knob::compact, "Pre-delay", 0),
      bloom (handle ("bloom"), ui::Knob::compact, "Bloom", 0),
      mod (handle ("mod"), ui::Knob::compact, "Mod", 0),
      density (handle ("density"), ui::Knob::compact, "Density", 0),
      lowCut (handle ("lowcut"), ui::Knob::compact, "Low cut", 0),
      duck (handle ("duck"), ui::Knob::compact, "Duck", 0),
      output (handle ("output"), ui::Knob::compact, "Output", 0)
{
    addAndMakeVisible (canvas);
    canvas.setOpaque (false);
    // The host's tick and the editor's timer both end in timerCallback(), so the work is the same
    // whoever paces it. Each build asks for the timer again, and one already running is left alone
    // so that its interval does not restart.
    sky = SkySlot::make ({ *this, canvas, processor, [this]
                           { timerCallback(); },
                           [this] (bool run)
                           {
                               if (! run)
                                   stopTimer();
                               else if (! isTimerRunning())
                                   startTimerHz (30);
                           } });

    wireChrome();
    aspect.passThrough = [this]
    { return inStandalone() && isFullScreen(); };
    canvas.addAndMakeVisible (header);
    // Drawn again only when it changes, not under every frame of the sky.
    header.setCachedComponentImage (new ui::WholePixelCache (header));

    skyLog = ui::startvars::fromProcess ("SOLVANE_SKY_LOG").isNotEmpty();
    installKnobFunctions();
    installTooltips();

    for (auto* c : std::initializer_list<juce::Component*> { &interval, &amount, &decay, &tone, &mix, &freeze })
        canvas.addAndMakeVisible (c);
    for (auto* k : { &voiceB, &bLevel, &predelay, &bloom, &mod, &density, &lowCut, &duck, &output })
        row2Clip.addAndMakeVisible (k);
    // The second row sits in a clip within a clip: rowsClip is the opening that grows, row2Clip
    // the content behind it. It starts hidden, and placeControls() shows it once the fold has
    // opened.
    rowsClip.addChildComponent (row2Clip);
    canvas.addAndMakeVisible (rowsClip);
    canvas.addAndMakeVisible (proStrip);
    row2Clip.addAndMakeVisible (proSwitch);

    proStrip.onClick = [this]
    { toggleFold(); };
    proSwitch.onClick = [this]
    { switchPro(); };
    setUpLoopButtons();

    addChildComponent (badge);
    // The header was added before the controls, so it has to be raised above them.
    header.toFront (false);
    workspace->onChange = [this]
    { pull(); };

    setWantsKeyboardFocus (true);
    setConstrainer (&aspect);
    setResizable (true, true);

    // fitToScreen() works from storedSize, so this must be set first.
    storedSize = ws::sizeAt (ws::storedZoom (settings));
    fitToScreen();
    pull();

    // The sky is placed before it is built so that its view or pictures start with the right
    // bounds.
    sky->place (skyBounds, canvas.getTransform());
    sky->build (sky->forced());
}

SolvaneEditor::~SolvaneEditor()
{
    // OpenGL is let go while the editor and the view it draws into still exist.
    sky->detach();
    stopTimer();
    perfTimer.reset();
    // A size the user chose but that has not been saved yet would otherwise be lost.
    if (userSized)
        saveSize();
    // The workspace outlives the editor, and its callback captures this editor, so it must not
    // stay set.
    workspace->onChange = nullptr;
}

std::array<ui::Knob*, 14> SolvaneEditor::knobs()
{
    return { &interval, &amount, &decay, &tone, &mix, &voiceB, &bLevel, &predelay, &bloom, &mod, &density, &lowCut, &duck, &output };
}

//==============================================================================
bool SolvaneEditor::inStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

bool SolvaneEditor::isFullScreen() const
{
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    // Without an enclosing window the answer is no, which also covers an editor not yet shown.
    return window != nullptr && window->isFullScreen();
}

void SolvaneEditor::enterFullScreen()
{
    if (! inStandalone())
        return;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (! window->isFullScreen())
            window->setFullScreen (true);
    showFullScreenGlyph();
}

void SolvaneEditor::leaveFullScreen()
{
    if (! inStandalone())
        return;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (window->isFullScreen())
            window->setFullScreen (false);
    showFullScreenGlyph();
}

void SolvaneEditor::showFullScreenGlyph()
{
    const bool f = isFullScreen();
    // Laying out again is worth it only when the state really changed.
    if (f == fullScreenShown)
        return;
    fullScreenShown = f;
    showFullScreenSlot (f);
    resized();
}

//==============================================================================
ws::Size SolvaneEditor::screenArea() const
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* peer = getPeer();
    const auto onScreen = peer != nullptr ? localAreaToGlobal (getLocalBounds()) : getLocalBounds();
    // Without a peer the editor has no place on a screen yet, so the primary display stands in.
    const auto* display = peer != nullptr ? displays.getDisplayForRect (onScreen) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};

    // Screen units per editor unit, which differs from 1 when a host scales the editor. An editor
    // 600 high that covers 900 on screen gives 1.5, so a display 1600 wide leaves (1600 - 16) /
    // 1.5 = 1056 editor units.
    const double k = peer != nullptr && getHeight() >= 1 ? onScreen.getHeight() / (double) getHeight() : 1.0;
    // Margins assumed until the real ones are known. In the standalone they become the window's
    // frame plus whatever the window holds around the editor.
    int across = 16, down = 80;
    if (inStandalone())
        if (auto* top = getTopLevelComponent())
            if (auto* topPeer = top->getPeer())
                if (const auto frame = topPeer->getFrameSizeIfPresent())
                {
                    across = frame->getLeftAndRight() + (top->getWidth() - onScreen.getWidth());
                    down = frame->getTopAndBottom() + (top->getHeight() - onScreen.getHeight());
                }
    // Written this way round so that it turns away NaN as well as zero.
    if (! (k > 0.0))
        return {};
    const auto area = display->userArea;
    return { (int) std::floor ((area.getWidth() - across) / k), (int) std::floor ((area.getHeight() - down) / k) };
}

void SolvaneEditor::fitToScreen()
{
    const auto size = ws::fit (juce::jlimit (ws::kMinZoom, ws::kMaxZoom, storedSize.width / (double) ws::kDesignWidth),
                               screenArea());
    // setSize() calls resized() before it returns, so ownSize must already hold the new size or
    // the change would pass for the user's. storedSize stays as it was, so a small screen does not
    // overwrite the user's choice.
    ownSize = size;
    if (size.width != getWidth() || size.height != getHeight())
        setSize (size.width, size.height);
}

void SolvaneEditor::zoomTo (double zoom)
{
    if (inStandalone() && isFullScreen())
        leaveFullScreen();
    // Snapping works on widths and may step past a limit, so the zoom is clamped both before and
    // after it.
    const double z = ws::clampZoom (ws::nearest (ws::clampZoom (zoom) * ws::kDesignWidth) / (double) ws::kDesignWidth);
    const auto size = ws::fit (z, screenArea());
    ownSize = size;
    setSize (size.width, size.height);
    saveSize();
}

void SolvaneEditor::saveSize()
{
    // The current size becomes both the stored and the editor's own, which ends any pending user
    // resize even when there are no settings to write to.
    storedSize = ownSize = { getWidth(), getHeight() };
    userSized = cornerDragged = false;
    if (settings != nullptr && getWidth() > 0)
    {
        // Stored as a zoom, the width over the design width, which the constructor turns back into
        // a size.
        settings->setValue ("zoom", getWidth() / (double) ws::kDesignWidth);
        settings->saveIfNeeded();
    }
}

void SolvaneEditor::resized()
{
    const auto fitted = ws::canvasFor (getWidth(), getHeight());
    if (fitted.valid)
    {
        canvas.setTransform ({});
        // The bounds are in the canvas's own units and the scale goes on top, so the layout works
        // with the same units at any zoom.
        canvas.setBounds (0, 0, fitted.width, fitted.height);
        canvas.setTransform (juce::AffineTransform::scale (fitted.scale));
        // The picture sky does not inherit the canvas's scale, so it is placed again once the new
        // transform is set.
        if (sky != nullptr)
            sky->place (skyBounds, canvas.getTransform());
    }

    const ws::Size now { getWidth(), getHeight() };
    // The full-screen size counts as the editor's own, so going full screen by itself does not
    // mark the size as the user's.
    if (inStandalone() && isFullScreen())
        ownSize = now;
    const bool cornerDown = resizableCorner != nullptr && resizableCorner->isMouseButtonDown();
    // Once a user resize has begun, every further change belongs to it until saveSize(), even one
    // that returns to ownSize. Dragging from 800 to 900 and back still renews the time.
    if (now != ownSize || userSized)
    {
        userSized = true;
        userSizedAt = nowSeconds();
        if (cornerDown)
            cornerDragged = true;
    }
}

//==============================================================================
void SolvaneEditor::layout()
{
    const int W = canvas.getWidth(), H = canvas.getHeight();
    header.setBounds (0, 0, W, 54);
    // These lines hold for the closed fold; placeControls() lifts them by foldPx. With H = 600 the
    // strip is at 568, the first row at 424 and the sky ends at 414.
    canvasBottom = H;
    stripLine = H - 32;
    row1Line = H - 176;
    skyBounds = { 0, 0, W, H - 186 };
    if (sky != nullptr)
        sky->place (skyBounds, canvas.getTransform());
    panelArea = { 12, H - 178, W - 24, 174 };
    // No footer row: the audition buttons lie below the canvas with no height.
    playButton.setBounds (W - 76, H + 3, 64, -6);
    loopButton.setBounds (W - 210, H + 3, 128, -6);
    placeControls();
    canvas.repaint();
}

void SolvaneEditor::placeControls()
{
    const float open = 1.0f - fold;
    // A cubic ease-out over 100 units: fast at first, slow at the end. Fold 0 gives 0 and fold 1
    // gives 100, while 0.5 gives (1 - 0.125) * 100 = 87.5, which goes to 88.
    foldPx = ws::nearestEven ((1.0 - (double) open * open * open) * 100.0);
    // 16 units are left free on each side, and a panel too narrow for that gives zero rather than
    // a negative width.
    const int inner = panelArea.getWidth() >= 33 ? panelArea.getWidth() - 32 : 0;
    const int x0 = panelArea.getX() + 16;
    const int W = canvas.getWidth();

    rowOf ({ &interval, &amount, &decay, &tone, &mix, &freeze }, { x0, row1Line - foldPx, inner, 138 }, 168);

    // 1008 is six cells of 168, so the strip is never wider than the full first row above it.
    const int w = std::min (inner, 1008);
    proStrip.setBounds (x0 + (inner - w) / 2, stripLine - foldPx, w, 22);

    const int t = stripLine - foldPx + 22;
    rowsClip.setBounds (0, t, W, canvasBottom - t);
    row2Clip.setVisible (foldPx > 0);
    // As rowsClip rises by foldPx, this offset grows by the same amount, so the second row stands
    // still on the canvas at stripLine - 78 and the rising strip uncovers it. Closed it lies at
    // -100 inside the clip, open at 0.
    row2Clip.setBounds (0, foldPx - 100, W, canvasBottom - stripLine + 78);

    rowOf ({ &voiceB, &bLevel, &predelay, &bloom, &mod, &density, &lowCut, &duck, &output }, { x0, 8, inner, 82 }, 112);

    // Starts at the right edge, so with no knob visible the switch still gets a place there.
    int left = x0 + inner;
    for (auto* k : { &voiceB, &bLevel, &predelay, &bloom, &mod, &density, &lowCut, &duck, &output })
        if (k->isVisible())
            left = std::min (left, k->getX());
    // The switch is 64 wide and ends 24 units before the leftmost visible knob, but does not go
    // left of the panel's inner edge.
    proSwitch.setBounds (std::max (left - 88, x0), 36, 64, 26);
}

void SolvaneEditor::toggleFold()
{
    proOpen = ! proOpen;
    // Starting from the current fold lets a click in mid-movement turn it round without a jump.
    foldFrom = fold;
    foldStart = juce::Time::getMillisecondCounterHiRes();
    placeControls();
    canvas.repaint();
    const bool pro = workspace->pro.load();
    if (proStrip.on != pro || proStrip.open != proOpen)
    {
        proStrip.on = pro;
        proStrip.open = proOpen;
        proStrip.repaint();
    }
}

void SolvaneEditor::foldStep()
{
    const float target = proOpen ? 1.0f : 0.0f;
    if (fold == target)
        return;
    // The time follows the distance, so the speed stays the same: 180 ms for the full way, 135 ms
    // from 0.25 to 1.
    const double span = std::abs (target - foldFrom) * 180.0;
    const double t = span > 0.0 ? (juce::Time::getMillisecondCounterHiRes() - foldStart) / span : 1.0;
    // At the end the fold takes the target's exact value, which the equality test above relies on
    // to stop.
    fold = t >= 1.0 ? target : foldFrom + (target - foldFrom) * (float) t;
    placeControls();
    canvas.repaint();
}

//==============================================================================
void SolvaneEditor::paint (juce::Graphics& g)
{
    // The sky may still be null while the constructor runs, and then the editor fills its own
    // ground.
    if (sky == nullptr || ! sky->drawsGround())
        g.fillAll (kGround);
}

// The fade from the sky into the ground and the ground below it, kept as an image of the
// physical pixels they cover (from a whole row, so that it is drawn back 1 : 1 and gives the
// fills' own pixels): the sky and the knobs repaint over them many times a second. The fade
// reaches one row into the ground (where its colour is the ground's), so that at a zoom that
// puts the meeting on a fractional row the two fills cover that row fully.
void SolvaneEditor::paintGround (juce::Graphics& g, float W, float H, float groundTop)
{
    const auto fill = [&] (juce::Graphics& to)
    {
        to.setGradientFill (juce::ColourGradient::vertical (kGround.withAlpha (0.0f), groundTop - 90.0f, kGround, groundTop));
        to.fillRect (juce::Rectangle<float> (0.0f, groundTop - 90.0f, W, 91.0f));
        to.setGradientFill (juce::ColourGradient::vertical (kGround, groundTop, juce::Colour (0xff09090eu), H));
        to.fillRect (juce::Rectangle<float> (0.0f, groundTop, W, H - groundTop));
    };
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounded down to a whole physical row, so the image starts on a pixel edge. With groundTop
    // 413 and a scale of 1.25, 323 * 1.25 = 403.75 becomes 403.
    const float top = std::floor ((groundTop - 90.0f) * s);
    const int w = (int) std::ceil (W * s) + 1, h = (int) std::ceil (std::max (H, groundTop + 1.0f) * s - top) + 1;
    // The image depends on the size, the scale and the ground line, so a change in any of them
    // redraws it. While the fold moves, the ground line moves too and the image is made anew at
    // each new offset.
    if (! groundImage.isValid() || groundImage.getWidth() != w || groundImage.getHeight() != h || groundScale != s
        || groundLine != groundTop)
    {
        groundImage = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics ig (groundImage);
        // Scales to pixels first and then shifts the top row to zero; the drawing below undoes
        // both.
        ig.addTransform (juce::AffineTransform::scale (s).translated (0.0f, -top));
        fill (ig);
        groundScale = s;
        groundLine = groundTop;
    }
    ui::drawOver (g, groundImage, juce::AffineTransform::translation (0.0f, top).scaled (1.0f / s));
}

void SolvaneEditor::paintCanvas (juce::Graphics& g)
{
    const auto W = (float) canvas.getWidth(), H = (float) canvas.getHeight();
    // The fold raises the ground over the sky while skyBounds stays as it is, so the sky need not
    // be resized during the movement.
    const auto groundTop = (float) (skyBounds.getBottom() - foldPx);

    paintGround (g, W, H, groundTop);

    // Partly clear, so the sky still shows through. The header is a child of the canvas and is
    // drawn over this.
    g.setColour (theme::bg.withAlpha (0.55f));
    g.fillPath (headerBackdrop (W, blisterArea()));
}
} // namespace solvane
