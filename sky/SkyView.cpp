/*
 * Joins a component on the message thread to a GL scene that can outlive it. The setters leave the
 * climate and the weather function in the inner Gl under its mutex; render takes them from there,
 * steps the scene, draws it and passes the measured GPU time to the slow rule. Failures found in
 * created and render both end in refuseWith, which keeps one text and asks the view to repaint.
 * paint shows the still picture whenever the host is not drawing.
 */
#include "sky/SkyView.h"

#include "resources/SolvaneSkyStill.h"
#include "sky/CraftDebug.h"
#include "sky/EmbeddedArt.h"
#include "sky/GlLoad.h"
#include "sky/SkyGl.h"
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
    // Left uncleared, as the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Four bytes a pixel and no row padding: with w = 10, x = 3 and y = 2 this is pixel
            // 23, whose bytes start at 92.
            const auto* p = &rgba[(static_cast<size_t> (y) * static_cast<size_t> (w) + static_cast<size_t> (x)) * 4];
            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // PixelARGB holds colour already multiplied by alpha, as these bytes are, so they are
            // only reordered, alpha first.
            out->setARGB (p[3], p[0], p[1], p[2]);
        }
    return image;
}
} // namespace

juce::Image SkyView::stillPicture()
{
    // Initialised once even if threads race here. A failed decode is kept too: later calls get the
    // same invalid image, with no retry.
    static const juce::Image image = decodeStill();
    return image;
}

class SkyView::Gl : public tarnwick::appkit::GpuScene, public std::enable_shared_from_this<Gl>
{
public:
    explicit Gl (SkyView& v)
        : view (&v)
    {
        scene.settle (climate);
        gl.files = [] (const std::string& file)
        { return craftFile (file); };
        scene.craft.reset (static_cast<std::uint32_t> (juce::Random::getSystemRandom().nextInt()));
        // Through setDebug, so that the first pass is timed for the debug flights too.
        scene.craft.setDebug (craftDebugCode (std::getenv ("SOLVANE_CRAFT_DEBUG")));
    }

    void setClimate (const Climate& c)
    {
        const std::lock_guard<std::mutex> l (lock);
        climate = c;
    }

    void setWeather (std::function<Weather()> w)
    {
        const std::lock_guard<std::mutex> l (lock);
        weather = std::move (w);
    }

    juce::String refusal() const override
    {
        const std::lock_guard<std::mutex> l (lock);
        return refusalText;
    }

    // Any thread; the host takes the refusal after the GL callback it came from.
    void refuseWith (const juce::String& reason)
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            if (refusalText.isNotEmpty())
                return;
            refusalText = reason;
        }
        // Repainting belongs to the message thread. The weak pointer keeps a queued message from
        // prolonging this object's life, and the view is tested because it may go first.
        juce::MessageManager::callAsync ([self = weak_from_this()]
                                         {
                                             if (auto gl = self.lock(); gl != nullptr && gl->view != nullptr)
                                                 gl->view->repaint(); });
    }

    void created() override
    {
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
            // The climate may have changed since the constructor settled the scene, so it is
            // settled again on the present one.
            const std::lock_guard<std::mutex> l (lock);
            scene.settle (climate);
        }
        loadSprites (gl, gl.files);
        for (int i = 0; i < kCraftCount; ++i)
            scene.craft.available[static_cast<size_t> (i)] = gl.hasCraft (i);
        // A new start begins with no slow run, so time spent detached does not count towards the
        // limit.
        slowSince = -1.0;
        ready = true;
    }

    void render (const tarnwick::appkit::GpuFrame& frame) override
    {
        if (! ready)
            return;
        Climate now;
        Weather w;
        {
            // weather() runs with the mutex held, so it must not call a setter, refusal or
            // refuseWith, which would lock it again. In return, the old function is no longer
            // running once setWeather has returned.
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

    void closing() override
    {
        gl.destroy();
        ready = false;
    }

    // A slow run must last longer than kSlowSeconds: 30 ms at 10 s starts it, at 15 s the text is
    // still empty, at 15.1 s it is returned. One frame of 25 ms or less, or an unmeasured -1, ends
    // the run.
    juce::String slowStep (float medianMs, double time)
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

    const CraftSky& craft() const { return scene.craft; }

    // Message thread: the view, until it goes.
    juce::Component::SafePointer<SkyView> view;
    std::atomic<bool> spoil { false };
    std::atomic<int> frames { 0 };
    std::atomic<float> gpuMs { -1.0f };
    std::atomic<float> scale { 1.0f };

private:
    mutable std::mutex lock;
    Climate climate;
    std::function<Weather()> weather;
    juce::String refusalText;
    SkyGl gl;
    Scene scene;
    double slowSince = -1.0;
    bool ready = false; // the renderer holds its programs (GL thread)
};

// The references bind to atomics inside Gl, so gl must stay declared before them in the class.
SkyView::SkyView (juce::String nameIn)
    : name (std::move (nameIn)),
      gl (std::make_shared<Gl> (*this)),
      spoil (gl->spoil),
      frames (gl->frames),
      gpuMs (gl->gpuMs),
      scale (gl->scale)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    still = stillPicture();
}

SkyView::~SkyView() = default;

void SkyView::setClimate (const Climate& c)
{
    gl->setClimate (c);
}

void SkyView::setWeather (std::function<Weather()> w)
{
    gl->setWeather (std::move (w));
}

juce::String SkyView::refusal() const
{
    return gl->refusal();
}

void SkyView::letGo (const juce::String& reason)
{
    refuseWith (reason);
    // Repaints at once, and also when an earlier refusal makes refuseWith return early.
    repaint();
}

void SkyView::refuseWith (const juce::String& reason)
{
    gl->refuseWith (reason);
}

std::shared_ptr<tarnwick::appkit::GpuScene> SkyView::scene() const
{
    return gl;
}

juce::String SkyView::slowStep (float medianMs, double time)
{
    return gl->slowStep (medianMs, time);
}

const CraftSky& SkyView::craft() const
{
    return gl->craft();
}

void SkyView::paint (juce::Graphics& g)
{
    // With a working host nothing is painted, as OpenGL supplies the picture.
    if (auto* h = gl->host.load(); h != nullptr && h->target != nullptr && ! h->failedNow() && ! h->context.hasFailed())
        return;
    if (still.isValid())
        g.drawImage (still, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (juce::Colour (kNoStill));
}
} // namespace solvane::sky
