// The picture sky's component: its timer, the scene and drift it steps, the backdrop and the
// painting of backdrop, craft and clouds.
#include "editor/SkyPictures.h"

#include "editor/DirectBlit.h"
#include "sky/CraftDebug.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace solvane::sky
{
namespace
{
constexpr juce::uint32 kNight = 0xFF0B0D22;
constexpr std::array<double, 3> kDriftRates { { 0.018, 0.0102, 0.01848 } }; // veils, towers, bank

double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

SkyPictures::SkyPictures (std::shared_ptr<Load> set)
    : load (std::move (set))
{
    scene.settle (climate);
    setOpaque (false); // until the set is decoded the editor's ground shows through
    setInterceptsMouseClicks (false, false);
    scene.craft.reset ((std::uint32_t) juce::Random::getSystemRandom().nextInt());
    scene.craft.setDebug (craftDebugCode (std::getenv ("SOLVANE_CRAFT_DEBUG")));
    adopt();
    retime();
}

SkyPictures::~SkyPictures()
{
    stopTimer();
    worker.reset(); // waits for a frame under way
    cancelPendingUpdate();
    if (spriteDecode.valid())
        spriteDecode.wait();
    if (variantClaim >= 0)
        baked->variants->leave (variantClaim);
    clouds = {};
    backdrop = {};
    weather = nullptr;
}

// Takes the decoded set when it has arrived: the craft it has pictures of, and the settled
// scene. Returns whether the set is held.
bool SkyPictures::adopt()
{
    if (baked != nullptr)
        return true;
    baked = load->set();
    if (baked == nullptr)
        return false;
    scene.craft.available = baked->available;
    scene.settle (climate);
    if (baked->ok && baked->variants != nullptr)
        variantClaim = baked->variants->join();
    setOpaque (baked->ok);
    repaint();
    return true;
}

void SkyPictures::waitForVariants()
{
    if (! adopt() || variantClaim < 0)
        return;
    if (worker != nullptr)
        worker->waitIdle();
    shot.scene = scene;
    shot.climate = climate;
    claimVariants();
    baked->variants->waitSettled();
}

void SkyPictures::retime()
{
    const bool shown = isShowing() && getWidth() > 0 && getHeight() > 0;
    const int ms = 1000 / (shown ? rate : 4);
    if (! isTimerRunning() || getTimerInterval() != ms)
        startTimer (ms);
}

void SkyPictures::timerCallback()
{
    retime();
    if (! adopt() || ! isShowing() || getWidth() == 0 || getHeight() == 0 || ! baked->ok)
        return;
    const double now = nowSeconds();
    double dt = 0.0;
    if (lastTime > 0.0)
        dt = std::clamp (now - lastTime, 0.0, 0.1);
    else
        scene.settle (climate);
    lastTime = now;
    handOver (dt);
}

void SkyPictures::step (double dt)
{
    const Weather w = weather ? weather() : Weather {};
    scene.step (climate, w, (float) dt);
    prepareSprite();

    const double m = dt * scene.motion;
    const double H = baked->cloudsHeight;
    for (size_t i = 0; i < 3; ++i)
    {
        const int width = baked->layers[i].width;
        const double wrap = width < 2 ? 1.0 : (double) width;
        auto& offset = drift[i];
        offset = std::fmod (offset + kDriftRates[i] * H * m, wrap);
        if (offset < 0.0)
            offset += wrap;
    }
    billow = std::fmod (billow + (0.12 * std::clamp ((double) climate.mod, 0.0, 2.0) + 0.03) / 1.2 * m, 3.0);
    if (! std::isfinite (billow) || billow < 0.0)
        billow = 0.0;
    ++tickCount;
}

SkyPictures::Shot SkyPictures::shotNow (int pw, int ph) const
{
    Shot s;
    s.scene = scene;
    s.climate = climate;
    s.offsets = drift;
    s.billow = billow;
    s.width = getWidth();
    s.height = getHeight();
    s.pw = pw;
    s.ph = ph;
    s.tick = tickCount;
    s.picture = shot.tick == tickCount ? shot.picture : frameCount + 1; // the tick again: the same picture
    s.sprite = sprite;
    s.spriteKey = sprite.isValid() ? spriteKeyHeld : -1;
    return s;
}

void SkyPictures::advance (double dt)
{
    if (! adopt() || ! baked->ok)
        return;
    if (worker != nullptr)
        worker->waitIdle();
    takeLanded();
    handingOver = false;
    step (dt);
    shot = shotNow (shot.pw, shot.ph);
    composeCloudsTimed();
    frameCount = shot.picture;
    repaint();
}

void SkyPictures::handOver (double dt)
{
    if (! adopt() || ! baked->ok)
        return;
    handingOver = true;
    takeLanded();
    step (dt);
    if (paintW <= 0 || paintH <= 0)
    {
        repaint(); // no paint has told the frame's size yet: the first paint composes it
        return;
    }
    if (worker == nullptr)
        worker = std::make_unique<ui::FrameWorker> (
            [this]
            {
                if (frameGate)
                    frameGate();
                composeCloudsTimed();
                composeFrameOf (landedFrame);
                landed.store (true, std::memory_order_release);
            },
            [this]
            { triggerAsyncUpdate(); });
    if (worker->busy())
        return; // the worker is still on an earlier tick: this one is not composed
    // A frame that landed since the tick began is shown (and counted) before the next one
    // overwrites it.
    takeLanded();
    shot = shotNow (paintW, paintH);
    worker->post();
}

void SkyPictures::gateFrames (std::function<void()> gate)
{
    if (worker != nullptr)
        worker->waitIdle();
    frameGate = std::move (gate);
}

bool SkyPictures::swapLanded()
{
    if (worker == nullptr || worker->busy() || ! landed.exchange (false, std::memory_order_acquire))
        return false;
    std::swap (frame, landedFrame);
    frameOf = shot.tick;
    frameCount = shot.picture;
    return true;
}

void SkyPictures::takeLanded()
{
    if (swapLanded())
        repaint();
}

void SkyPictures::handleAsyncUpdate() { takeLanded(); }

void SkyPictures::waitForFrame()
{
    if (worker != nullptr)
        worker->waitIdle();
    takeLanded();
}

void SkyPictures::composeCloudsTimed()
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    composeClouds();
    composeTotal += juce::Time::getMillisecondCounterHiRes() - t0;
    if (++composeCount == 30)
    {
        composeMean.store ((float) (composeTotal / 30.0), std::memory_order_relaxed);
        composeTotal = 0.0;
        composeCount = 0;
    }
}

void SkyPictures::resized() { retime(); }

void SkyPictures::composeBackdrop (int w, int h)
{
    const float s = (float) h / (float) std::max (1, baked->groundHeight);
    // The night and the ground change only with the size: drawn once a size, from the ground's
    // file, decoded for it and let go.
    if (! groundLayer.isValid() || groundLayer.getWidth() != w || groundLayer.getHeight() != h)
    {
        groundLayer = juce::Image (juce::Image::RGB, w, h, false);
        juce::Graphics g (groundLayer);
        g.fillAll (juce::Colour (kNight));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (baked->groundPicture(), juce::AffineTransform::scale (s));
#if defined(__GLIBC__)
        // The decoded ground's pages stay with this thread's heap, resident, until the C
        // library is asked to give them back.
        malloc_trim (0);
#endif
    }
    if (! backdrop.isValid() || backdrop.getWidth() != w || backdrop.getHeight() != h)
        backdrop = juce::Image (juce::Image::RGB, w, h, false);
    {
        const juce::Image::BitmapData from (groundLayer, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (backdrop, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) w * (size_t) to.pixelStride);
    }
    juce::Graphics g (backdrop);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The dawn was painted in the octave's colour (255, 138, 61); each channel is scaled to
    // the scene's dawn. Its pixels carry no alpha, so drawing it adds its light.
    const auto dawn = shot.scene.dawn;
    juce::Image light (juce::Image::ARGB, baked->dawnWidth, baked->dawnHeight, false);
    {
        juce::Image::BitmapData data (light, juce::Image::BitmapData::writeOnly);
        const float scale[3] { dawn.b / 0.23921569f, dawn.g / 0.5411765f, dawn.r };
        const int index[3] { juce::PixelARGB::indexB, juce::PixelARGB::indexG, juce::PixelARGB::indexR };
        for (int y = 0; y < baked->dawnHeight; ++y)
        {
            auto* row = data.getLinePointer (y);
            for (int x = 0; x < baked->dawnWidth; ++x)
            {
                const auto* p = baked->dawnLight.data() + ((size_t) y * (size_t) baked->dawnWidth + (size_t) x) * 4;
                auto* d = row + x * data.pixelStride;
                for (int k = 0; k < 3; ++k)
                    d[index[k]] = (std::uint8_t) std::clamp ((int) std::lround (p[k] * scale[k]), 0, 255);
                d[juce::PixelARGB::indexA] = 0;
            }
        }
    }
    g.drawImage (light, backdrop.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    backdropDawn = { dawn.r, dawn.g, dawn.b };

    g.drawImageTransformed (baked->planet, juce::AffineTransform::translation (-baked->planetCentre[0], -baked->planetCentre[1])
                                               .scaled (s)
                                               .translated (0.63f * (float) w, 0.57f * (float) h));
}

void SkyPictures::paint (juce::Graphics& g)
{
    if (baked == nullptr)
        return; // still decoding: the editor's ground shows
    if (! baked->ok)
    {
        g.fillAll (juce::Colour (kNight));
        return;
    }
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pw = std::max (1, juce::roundToInt (getWidth() * physical));
    const int ph = std::max (1, juce::roundToInt (getHeight() * physical));
    paintW = pw;
    paintH = ph;
    const auto fits = [&]
    { return frame.isValid() && frame.getWidth() == pw && frame.getHeight() == ph; };
    // Frames handed over show as they land; at a new size the last one shows stretched until
    // the worker's frame of the size lands (the next tick asks for it). Otherwise (advance, a
    // first paint) the frame is composed here.
    if (handingOver && worker != nullptr && frame.isValid() && ! fits())
    {
        g.drawImage (frame, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        return;
    }
    if (! fits() || (! handingOver && frameOf != tickCount))
    {
        if (worker != nullptr)
        {
            worker->waitIdle();
            swapLanded();
        }
        if (! fits() || (! handingOver && frameOf != tickCount))
        {
            if (shot.tick != tickCount || shot.width != getWidth() || shot.height != getHeight())
            {
                shot = shotNow (pw, ph);
                composeCloudsTimed();
                frameCount = shot.picture;
            }
            shot.pw = pw;
            shot.ph = ph;
            shot.sprite = sprite; // a sprite landed since the tick shows now
            shot.spriteKey = sprite.isValid() ? spriteKeyHeld : -1;
            composeFrameOf (frame);
            frameOf = shot.tick;
        }
    }
    ui::drawOpaque (g, frame, getLocalBounds().toFloat());
}

void SkyPictures::composeFrameOf (juce::Image& into)
{
    const int pw = shot.pw, ph = shot.ph;
    const auto target = Palette::colour (Palette::known (shot.climate.interval) ? shot.climate.interval : 12);
    const auto& d = shot.scene.dawn;
    const float moved = std::abs (d.r - backdropDawn[0]) + std::abs (d.g - backdropDawn[1]) + std::abs (d.b - backdropDawn[2]);
    const float off = std::abs (d.r - target.r) + std::abs (d.g - target.g) + std::abs (d.b - target.b);
    if (! backdrop.isValid() || backdrop.getWidth() != pw || backdrop.getHeight() != ph
        || (moved > 0.004f && (shot.picture % 4 == 0 || off <= 0.004f)))
        composeBackdrop (pw, ph);
    if (! into.isValid() || into.getWidth() != pw || into.getHeight() != ph)
        into = juce::Image (juce::Image::RGB, pw, ph, false);
    composeFrame (into);
}

void SkyPictures::composeFrame (juce::Image& into)
{
    const auto pose = shot.scene.craft.pose();
    const bool craft = pose.flying && pose.fade > 0.0f && shot.spriteKey >= 0 && shot.sprite.isValid();
    if (craft || ! clouds.isValid())
    {
        const juce::Image::BitmapData from (backdrop, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (into, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < into.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) into.getWidth() * (size_t) to.pixelStride);
    }
    if (craft)
    {
        juce::Graphics g (into);
        drawCraft (g, (float) into.getWidth(), (float) into.getHeight());
    }
    // Without a craft the clouds go straight over the backdrop into the frame.
    if (clouds.isValid())
        stretchClouds (craft ? into : backdrop, into);
}

int SkyPictures::spriteOf (const CraftSky::Pass& pass) const
{
    for (const bool far : { pass.far, ! pass.far })
        if (const int key = Baked::spriteKey (pass.craft, pass.variant, pass.rightward, far); baked->sprites.count (key) != 0)
            return key;
    return -1;
}

void SkyPictures::prepareSprite()
{
    // The pass that flies, or the one that starts within a second of the craft's clock (a
    // copy of the schedule stepped to its start tells which).
    int want = -1;
    auto ahead = scene.craft;
    if (! ahead.flying && ahead.next - ahead.clock <= 1.0)
        ahead.step (ahead.next - ahead.clock + 1.0e-6);
    if (ahead.flying)
        want = spriteOf (ahead.pass);

    if (spriteDecode.valid() && spriteDecode.wait_for (std::chrono::seconds (0)) == std::future_status::ready)
    {
        auto image = spriteDecode.get();
        if (spriteKeyDecoding == want && want >= 0)
        {
            sprite = std::move (image);
            spriteKeyHeld = want;
        }
        spriteKeyDecoding = -1;
    }
    if (spriteKeyHeld != want)
    {
        sprite = {};
        spriteKeyHeld = -1;
    }
    if (want >= 0 && spriteKeyHeld != want && ! spriteDecode.valid())
    {
        spriteKeyDecoding = want;
        spriteDecode = std::async (std::launch::async, [set = baked, want]
                                   {
                                       auto image = set->sprites.at (want).image();
#if defined(__GLIBC__)
                                       malloc_trim (0); // the decoding's temporaries' pages
#endif
                                       return image; });
    }
}

void SkyPictures::waitForSprite()
{
    if (spriteDecode.valid())
        spriteDecode.wait();
    prepareSprite();
}

// The crossing craft as its baked sprite, in a view of w x h pixels (nothing until the
// sprite's decoding has landed).
void SkyPictures::drawCraft (juce::Graphics& g, float w, float h) const
{
    const auto pose = shot.scene.craft.pose();
    if (! pose.flying || pose.fade <= 0.0f || shot.spriteKey < 0 || ! shot.sprite.isValid())
        return;
    const auto& info = baked->sprites.at (shot.spriteKey);
    g.setOpacity (std::min (1.0f, pose.fade));
    g.drawImageTransformed (shot.sprite, juce::AffineTransform::translation (-info.anchorX, -info.anchorY)
                                             .rotated (-(pose.angle - info.angle))
                                             .scaled (pose.size * w / info.reach)
                                             .translated (w * pose.x, (1.0f - pose.y) * h));
    g.setOpacity (1.0f);
}
} // namespace solvane::sky
