// The editor's sky, in order of preference: the live sky (the sky view drawn with OpenGL by the
// GPU host, which is attached to the editor and draws into the view's rectangle), the picture
// sky behind the canvas, or, when even the pictures cannot be read, the sky view's still. Each
// build tears the previous sky down first; a fall-back of the host builds the pictures.
#include "editor/SkySlot.h"

#include "editor/SkyClimate.h"
#include "editor/SkyPictures.h"
#include "editor/Theme.h"
#include "sky/GpuHost.h"
#include "sky/SkyView.h"

#include <cstdlib>

namespace solvane
{
namespace
{
using tarnwick::appkit::GlMode;

tarnwick::appkit::GpuHost::Options hostOptions()
{
    return { { "Pellomar", "Solvane", SOLVANE_VERSION, {}, 3, 3000 }, kGround, 30 };
}

// Between calls at most one of `view` and `pictures` exists, and before the first build neither
// does. A non-null `view` may be the live sky or the still; `live()` tells them apart.
class Sky : public SkySlot
{
public:
    explicit Sky (Context c)
        : SkySlot (std::move (c)),
          gpu (hostOptions())
    {
        // Forcing pictures makes build skip attachLive, so a host that falls back is not attached
        // again at once.
        gpu.onFallBack = [this] (const juce::String&)
        { build (true); };
        gpu.onTick = [this]
        {
            // The tick may be empty, and calling an empty std::function throws.
            if (context.tick)
                context.tick();
        };
    }

    ~Sky() override
    {
        // The host was handed the view and its scene in attachLive, so it lets go before the view
        // is destroyed.
        gpu.detach();
        dropView();
        dropPictures();
    }

    void build (bool forcedPictures) override
    {
        gpu.detach();
        dropView();
        dropPictures();
        if (! forcedPictures && attachLive())
        {
            note_ = {};
            finish();
            return;
        }
        // Set before the pictures are built, because showStill reads it as the still's reason if
        // they fail.
        note_ = noticeNow();
        showPictures();
        finish();
    }

    void detach() override { gpu.detach(); }

    void place (juce::Rectangle<int> area, const juce::AffineTransform& t) override
    {
        // Kept as well as applied, since a later build creates its components from these values.
        bounds = area;
        transform = t;
        if (view != nullptr)
            view->setBounds (bounds);
        if (pictures != nullptr)
        {
            // The pictures are children of the editor, not of the canvas, so they need the
            // canvas's transform themselves; the view does not.
            pictures->setTransform (transform);
            pictures->setBounds (bounds);
        }
    }

    void follow (const tarnwick::space::solvane::ChainParams& p) override
    {
        // A set that turned out unreadable leaves the still.
        if (pictures != nullptr && pictures->failed())
        {
            // Checked ahead of the early return below, so a failed set is replaced even while the
            // parameters stand still.
            dropPictures();
            showStill();
            context.editor.repaint();
        }
        const auto now = climateOf (p);
        // The flag lets the first tick through even if its climate equals the default-constructed
        // one.
        if (climateValid && sameClimate (now, climate))
            return;
        climate = now;
        climateValid = true;
        if (view != nullptr)
            view->setClimate (climate);
        if (pictures != nullptr)
            pictures->climate = climate;
    }

    bool drawsGround() const override { return live(); }

    bool present() const override { return true; }
    bool forced() const override { return skyForced(); }

    Mode storedMode() override
    {
        gpu.guard.reload();
        switch (gpu.guard.storedMode())
        {
            case GlMode::live:
                return Mode::live;
            case GlMode::off:
                return Mode::off;
            case GlMode::automatic:
                break;
        }
        return Mode::automatic;
    }

    void setMode (Mode m) override
    {
        // Build is not called here; the caller has to do that for a new sky.
        gpu.guard.setMode (m == Mode::live ? GlMode::live : m == Mode::off ? GlMode::off
                                                                           : GlMode::automatic);
    }

    void tryAgain() override { gpu.guard.tryAgain(); }
    juce::String note() const override { return note_; }

    Status status() const override
    {
        // The still also takes this branch and reports true for `gpu`, so only the state text
        // separates it from the live sky.
        if (view != nullptr)
            return { view->frames.load(), true, view->gpuMs.load(), view->scale.load(),
                     live() ? juce::String ("GL") : "STILL: " + view->refusal() };
        if (pictures != nullptr)
            return { pictures->frames(), false, pictures->composeMs(), 0.0, "PICTURES" };
        return { 0, false, 0.0, 0.0, "no sky" };
    }

private:
    bool live() const { return gpu.target != nullptr && ! gpu.failedNow() && ! gpu.context.hasFailed(); }

    std::unique_ptr<sky::SkyView> makeView (const juce::String& name)
    {
        auto v = std::make_unique<sky::SkyView> (name);
        // Index 0 puts the view behind the canvas's other children.
        context.canvas.addAndMakeVisible (*v, 0);
        v->setBounds (bounds);
        return v;
    }

    bool attachLive()
    {
        view = makeView (juce::String ("Solvane ")
                         + juce::AudioProcessor::getWrapperTypeDescription (context.processor.wrapperType));
        view->setWeather (weatherOf (context.processor.meters));
        if (climateValid)
            view->setClimate (climate);
        // Only an unset or empty variable leaves this off: "0" turns it on too, as its first
        // character is not the terminator.
        if (const char* spoil = std::getenv ("SOLVANE_SKY_SPOIL"); spoil != nullptr && *spoil != 0)
            view->spoil = true;
        if (gpu.attach (context.editor, view->scene(), view.get()))
            return true;
        // Leaves no view behind, so build can go on to the pictures.
        dropView();
        return false;
    }

    // Why the sky shows pictures: the recorded fall-back, unless pictures are forced or
    // OpenGL is switched off.
    juce::String noticeNow()
    {
        if (skyForced())
            return {};
        gpu.guard.reload();
        if (gpu.guard.storedMode() == GlMode::off)
            return {};
        gpu.guard.reload();
        // An absent key gives an empty string, and showStill then uses its own wording.
        return gpu.guard.settingsFile().getValue ("fallback");
    }

    void showPictures()
    {
        pictures = std::make_unique<sky::SkyPictures>();
        pictures->weather = weatherOf (context.processor.meters);
        if (climateValid)
            pictures->climate = climate;
        context.editor.addAndMakeVisible (*pictures, 0);
        pictures->setTransform (transform);
        pictures->setBounds (bounds);
        // Catches a set that has failed by now; follow catches one that fails later.
        if (pictures->failed())
        {
            dropPictures();
            showStill();
        }
    }

    void showStill()
    {
        view = makeView ("Solvane");
        view->letGo (note_.isNotEmpty() ? note_ : juce::String ("the pictures could not be read"));
    }

    // The tick: the host's pacing while it draws, else the editor's own 30 Hz timer.
    void finish()
    {
        // Exactly one source should tick: a live, pacing host gives false and stops the timer,
        // while pictures or a still give true.
        if (context.runOwnTimer)
            context.runOwnTimer (! (live() && gpu.pacing));
        context.editor.repaint();
    }

    void dropView()
    {
        if (view == nullptr)
            return;
        context.canvas.removeChildComponent (view.get());
        view.reset();
    }

    void dropPictures()
    {
        if (pictures == nullptr)
            return;
        context.editor.removeChildComponent (pictures.get());
        pictures.reset();
    }

    // Declared before the view and so destroyed after it, which is why the destructor detaches
    // explicitly.
    tarnwick::appkit::GpuHost gpu;
    std::unique_ptr<sky::SkyView> view;
    std::unique_ptr<sky::SkyPictures> pictures;
    juce::Rectangle<int> bounds;
    juce::AffineTransform transform;
    sky::Climate climate;
    // False until the first follow; until then new skies keep their own default climate.
    bool climateValid = false;
    juce::String note_;
};
} // namespace

std::unique_ptr<SkySlot> SkySlot::make (Context context)
{
    // The new slot shows nothing until build is called.
    return std::make_unique<Sky> (std::move (context));
}
} // namespace solvane
