// Paints the picture sky into PNGs at several climates (tone and amount low and high, freeze,
// the intervals' colours, voice B, the clear band of a pre-delay, a loud input), at the face's
// sky size at 100 %, after ten seconds of drift. No display is needed. With a folder, the
// pictures are read from it instead of the embedded set (to look at a set before it is built
// in).
//   solvane_skyshots <out-dir> [<baked-dir>]
#include "editor/SkyPictures.h"
#include "tools/gallery/SavePng.h"

#include <iostream>

namespace
{
using solvane::sky::Climate;
using solvane::sky::SkyPictures;
using solvane::sky::Weather;

struct Look
{
    const char* name;
    Climate climate;
    Weather weather;
};

Climate with (void (*change) (Climate&))
{
    Climate c;
    change (c);
    return c;
}

const Weather kLoud { { { 0.3f, 0.25f, 0.3f, 0.2f } }, false };
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: solvane_skyshots <out-dir> [<baked-dir>]\n";
        return 2;
    }
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.createDirectory();
    SkyPictures::FileSource files;
    if (argc > 2)
    {
        const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        files = [dir] (std::string_view name)
        {
            juce::MemoryBlock block;
            dir.getChildFile (juce::String (std::string (name))).loadFileAsData (block);
            const auto* b = static_cast<const std::uint8_t*> (block.getData());
            return SkyPictures::Bytes (b, b + block.getSize());
        };
    }

    const Look looks[] {
        { "default", {}, {} },
        { "tone-low", with ([] (Climate& c)
                            { c.tone = 0.0f; }),
          {} },
        { "tone-high", with ([] (Climate& c)
                             { c.tone = 1.0f; }),
          {} },
        { "amount-low", with ([] (Climate& c)
                              { c.amount = 0.05f; }),
          {} },
        { "amount-high", with ([] (Climate& c)
                               { c.amount = 1.0f; }),
          {} },
        { "freeze", with ([] (Climate& c)
                          { c.freeze = true; }),
          kLoud },
        { "fifth-loud", with ([] (Climate& c)
                              { c.interval = 7; }),
          kLoud },
        { "voice-b", with ([] (Climate& c)
                           { c.voiceB = 19; c.voiceBLevel = 1.0f; }),
          kLoud },
        { "predelay", with ([] (Climate& c)
                            { c.predelay = 200.0f; }),
          {} },
        { "dense-wet", with ([] (Climate& c)
                             { c.density = 1.5f; c.mix = 1.0f; c.interval = -12; }),
          kLoud },
    };

    bool ok = true;
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& look : looks)
    {
        SkyPictures sky (files ? std::make_shared<SkyPictures::Load> (files) : SkyPictures::Baked::shared());
        sky.waitForSet();
        if (! sky.ready())
        {
            std::cerr << "the picture set could not be read\n";
            return 1;
        }
        sky.setSize (1360, 579);
        sky.climate = look.climate;
        sky.weather = [w = look.weather]
        { return w; };
        for (int i = 0; i < 100; ++i)
        {
            sky.waitForVariants();
            sky.advance (0.1);
        }
        sky.waitForSprite();
        ok = solvane::tools::save (sky, 1.0f, out.getChildFile (juce::String ("sky-") + look.name + ".png")) && ok;
    }
    return ok ? 0 : 1;
}
