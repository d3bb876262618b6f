/*
 * Lists named sky settings, brings one of them to life as a scene by stepping it through simulated
 * time and sound, and draws a scene offscreen into an image. A look from looks(), or one made by
 * hand, goes to sceneOf(), and the scene goes on to liveFrame().
 */
#include "Looks.h"

#include "tools/egl/EglOffscreen.h"

namespace solvane::skybake
{
std::vector<Look> looks()
{
    std::vector<Look> out;
    // Each change edits a default climate, so a look states only what differs from it.
    auto add = [&out] (std::string name, auto change, float input = 0.08f, int craft = -1)
    {
        Look l;
        l.name = std::move (name);
        change (l.climate);
        l.input = input;
        l.craft = craft;
        out.push_back (l);
    };
    add (
        "default", [] (sky::Climate&) {}, 0.08f, 0);
    add ("tone_low", [] (sky::Climate& c)
         { c.tone = 0.0f; });
    add ("tone_high", [] (sky::Climate& c)
         { c.tone = 1.0f; });
    add ("amount_low", [] (sky::Climate& c)
         { c.amount = 0.1f; });
    add (
        "amount_high", [] (sky::Climate& c)
        { c.amount = 1.0f; },
        0.08f, 4);
    add (
        "freeze", [] (sky::Climate& c)
        { c.freeze = true; },
        0.3f);
    add (
        "fifth_and_voice_b", [] (sky::Climate& c)
        {
        c.interval = 7;
        c.voiceB = 19;
        c.voiceBLevel = 0.9f;
        c.predelay = 200.0f; },
        0.2f, 3);
    add (
        "silence", [] (sky::Climate&) {}, 0.0f);
    return out;
}

sky::Scene sceneOf (const Look& look)
{
    sky::Scene scene;
    scene.settle (look.climate);
    sky::Weather weather;
    // 600 steps of 0.1 s. In every 2 s the first level is full for 0.3 s and then drops to 30 %:
    // 0.08 falls to 0.024.
    for (int i = 0; i < 600; ++i)
    {
        // A sound that comes and goes, so a frozen cloud sees onsets.
        const float level = (i % 20) < 3 ? look.input : 0.3f * look.input;
        weather.levels = { { level, 0.8f * look.input, 0.7f * look.input, 0.5f * look.input } };
        scene.step (look.climate, weather, 0.1f);
    }
    // Placed after the steps so that they do not move the craft on. Craft marked farOnly are held
    // far, others near.
    if (look.craft >= 0)
        egl::holdCraft (scene, look.craft, 0, true, sky::craftInfo[static_cast<std::size_t> (look.craft)].farOnly, 0.66f);
    return scene;
}

juce::Image liveFrame (sky::SkyGl& renderer, const sky::Scene& scene, int w, int h)
{
    egl::Target target (w, h);
    renderer.render (scene, 0, 0, w, h, 1.0f);
    const auto px = target.bytes();
    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The pixels start with the bottom row and the image with the top one; alpha is
            // dropped.
            const auto* p = &px[static_cast<std::size_t> (((h - 1 - y) * w + x) * 4)];
            data.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
        }
    return image;
}
} // namespace solvane::skybake
