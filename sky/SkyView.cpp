/*
 * Runs one sky on two threads: setters store the climate and the weather function under the mutex,
 * and the render call on the GL thread copies them out, steps the scene and draws it. Drawing does
 * nothing until the set-up call has loaded the GL functions, built the shaders and loaded the
 * sprites. A failure there, or a GPU that stays slow, records one refusal and marks the host as
 * failed, after which painting shows the still picture instead.
 */
#include "sky/SkyView.h"

#include "resources/SolvaneSkyStill.h"
#include "sky/CraftDebug.h"
#include "sky/EmbeddedArt.h"
#include "sky/GlLoad.h"
#include "sky/Sprites.h"

#include <cstdlib>
#include <string>

namespace solvane::sky
{
namespace
{
// The embedded WebP still as a JUCE image (JUCE 7 reads no WebP).
juce::Image decodeStill()
{
    int size = 0;
    const char* data = SolvaneSkyStill::getNamedResource ("still_webp", size);
    if (data == nullptr || size <= 0)
        return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (data);
    int w = 0, h = 0;
    const auto rgba = decodePremultiplied ({ bytes, bytes + size }, w, h);
    if (rgba.empty())
        return {};
    juce::Image image (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = &rgba[(static_cast<size_t> (y) * static_cast<size_t> (w) + static_cast<size_t> (x)) * 4];
            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // The decoder already multiplied the colours by alpha, which is the form PixelARGB
            // stores, so they are copied as they are; only the order changes, from RGBA bytes to
            // alpha first.
            out->setARGB (p[3], p[0], p[1], p[2]);
        }
    return image;
}
} // namespace

juce::Image SkyView::stillPicture()
{
    // A failed decode is kept too: each later call returns the same invalid image, and painting
    // then fills with kNoStill.
    static const juce::Image image = decodeStill();
    return image;
}

SkyView::SkyView (juce::String nameIn)
    : name (std::move (nameIn))
{
    scene.settle (climate);
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    still = stillPicture();
    gl.files = [] (const std::string& file)
    { return craftFile (file); };
    scene.craft.reset (static_cast<std::uint32_t> (juce::Random::getSystemRandom().nextInt()));
    // Through setDebug, so that the first pass is timed for the debug flights too.
    scene.craft.setDebug (craftDebugCode (std::getenv ("SOLVANE_CRAFT_DEBUG")));
}

SkyView::~SkyView() = default;

void SkyView::setClimate (const Climate& c)
{
    const std::lock_guard<std::mutex> l (lock);
    climate = c;
}

void SkyView::setWeather (std::function<Weather()> w)
{
    const std::lock_guard<std::mutex> l (lock);
    weather = std::move (w);
}

juce::String SkyView::refusal() const
{
    const std::lock_guard<std::mutex> l (lock);
    return refusalText;
}

void SkyView::letGo (const juce::String& reason)
{
    refuseWith (reason);
    repaint();
}

void SkyView::refuseWith (const juce::String& reason)
{
    {
        const std::lock_guard<std::mutex> l (lock);
        if (refusalText.isNotEmpty())
            return;
        refusalText = reason;
    }
    if (auto* h = host.load())
    {
        h->failed = true;
        h->guard.fail (reason);
    }
    // Repainting belongs to the message thread while a refusal can come from the GL thread, so it
    // is posted. The view may be deleted before the message runs, hence the weak reference.
    juce::MessageManager::callAsync ([view = juce::WeakReference<SkyView> (this)]
                                     {
                                         if (auto* v = view.get())
                                             v->repaint(); });
}

void SkyView::paint (juce::Graphics& g)
{
    // While the host has a target and nothing has failed, the GPU supplies the picture and this
    // paints nothing over it.
    if (auto* h = host.load(); h != nullptr && h->target != nullptr && ! h->failed && ! h->context.hasFailed())
        return;
    if (still.isValid())
        g.drawImage (still, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (juce::Colour (kNoStill));
}

void SkyView::created()
{
    // The GL functions are looked up before anything else here, since building the shaders calls
    // them.
    const bool entryPoints = gpu::loadGlFrom ([] (const char* fn)
                                              { return juce::OpenGLHelpers::getExtensionFunction (fn); });
    if (! juce::OpenGLHelpers::isContextActive() || juce::OpenGLShaderProgram::getLanguageVersion() <= 0 || ! entryPoints)
    {
        refuseWith ("this GL runs no shaders");
        return;
    }
    if (! gl.create (spoil))
    {
        refuseWith (juce::String::fromUTF8 ("its shader did not build \xe2\x80\x94 ") + juce::String (gl.error));
        return;
    }
    {
        const std::lock_guard<std::mutex> l (lock);
        // The climate may have been set since the constructor settled the scene, so the first
        // frame starts from the current one.
        scene.settle (climate);
    }
    loadSprites (gl, gl.files);
    // This must follow loadSprites, which fills the slots that hasCraft reports on for the 2-D
    // craft.
    for (int i = 0; i < kCraftCount; ++i)
        scene.craft.available[static_cast<size_t> (i)] = gl.hasCraft (i);
    slowSince = -1.0;
    // Set last, so that each early return above leaves render() idle.
    ready = true;
}

void SkyView::render (const tarnwick::appkit::GpuFrame& frame)
{
    if (! ready)
        return;
    Climate now;
    Weather w;
    {
        // The weather function runs with the lock held, and the mutex is not recursive: it must
        // not call setClimate, setWeather or refusal on this view.
        const std::lock_guard<std::mutex> l (lock);
        now = climate;
        if (weather)
            w = weather();
    }
    scene.step (now, w, frame.dt);
    scale = frame.scale;
    gl.render (scene, frame.x, frame.y, frame.w, frame.h, frame.scale);
    ++frames;
    const float ms = gl.gpuMs();
    gpuMs = ms;
    if (const auto why = slowStep (ms, frame.time); why.isNotEmpty())
        refuseWith (why);
}

// A slow run begins at the first median above 25 ms and trips once it has lasted more than 5 s.
// With 30 ms from time 10.0 on, 15.0 still passes and 15.1 refuses. A single median of 25 or less,
// or the unmeasured -1, ends the run. A negative slowSince means no run, so times must not be
// negative.
juce::String SkyView::slowStep (float medianMs, double time)
{
    if (medianMs > kSlowMs)
    {
        if (slowSince < 0.0)
            slowSince = time;
        else if (time - slowSince > kSlowSeconds)
            return "this GPU is too slow for it (" + juce::String (std::to_string (medianMs)) + " ms a frame)";
        return {};
    }
    slowSince = -1.0;
    return {};
}

void SkyView::closing()
{
    gl.destroy();
    ready = false;
}
} // namespace solvane::sky
