// solvane_art: makes the sky's craft art and the application icon, and pictures to look at.
//
//   solvane_art write <assets>        the 8 meshes, 8 descriptions, 16 sprites, "nozzles.txt"
//                                     (<assets>/sky/craft) and the icon (<assets>/icon)
//   solvane_art look <assets> <out>   PNGs of every model from four angles, of every sprite at
//                                     its size with its exits marked, and of the icon
//
// Everything is made from code and fixed seeds, so `write` reproduces the committed files.
#include "Icon.h"
#include "MeshPreview.h"
#include "Models.h"
#include "Sprites.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace solvane::art;

// Creates missing parent directories first. Failure is reported here with the path, so callers
// only need to pass the result on.
bool save (const juce::File& f, const void* data, std::size_t size)
{
    if (! f.getParentDirectory().createDirectory() || ! f.replaceWithData (data, size))
    {
        std::cerr << "cannot write " << f.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool save (const juce::File& f, const std::vector<std::uint8_t>& bytes) { return save (f, bytes.data(), bytes.size()); }
bool save (const juce::File& f, const std::string& text) { return save (f, text.data(), text.size()); }

bool savePng (const juce::File& f, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    // The picture is encoded in memory first, so a failed encoding leaves an existing file as it
    // was.
    return png.writeImageToStream (image, out) && save (f, out.getData(), out.getDataSize());
}

int write (const juce::File& assets)
{
    const auto craft = assets.getChildFile ("sky/craft");
    bool ok = true;
    for (const auto& model : buildModels())
    {
        // Once a save has failed, the short circuit skips all later saves and the command ends
        // with exit code 1.
        ok = ok && save (craft.getChildFile (model.base + ".mesh"), model.mesh.bytes());
        ok = ok && save (craft.getChildFile (model.base + ".txt"), descriptionOf (model));
    }
    const auto sprites = paintSprites();
    std::vector<std::size_t> hullBytes, glowBytes;
    for (const auto& s : sprites)
    {
        const auto hull = encodeWebp (s.hull), glow = encodeWebp (s.glow);
        // Sizes are recorded even after a failed save, which keeps both lists in the order and
        // length of sprites.
        hullBytes.push_back (hull.size());
        glowBytes.push_back (glow.size());
        ok = ok && save (craft.getChildFile (s.hullFile), hull) && save (craft.getChildFile (s.glowFile), glow);
    }
    ok = ok && save (craft.getChildFile ("nozzles.txt"), nozzlesText (sprites, hullBytes, glowBytes));
    ok = ok && savePng (assets.getChildFile ("icon/SolvanemacOS1024.png"), paintIcon());
    return ok ? 0 : 1;
}

// A file that cannot be loaded gives an empty vector, the same result as an empty file.
std::vector<std::uint8_t> readFile (const juce::File& f)
{
    juce::MemoryBlock block;
    if (! f.loadFileAsData (block))
        return {};
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    // Pointers do not convert to bytes, so these braces pick the vector's iterator-pair
    // constructor and copy the block.
    return { p, p + block.getSize() };
}

// Each sprite over a dusk sky at its own size, its glow added, its exits ringed.
juce::Image spriteSheet (const juce::File& craft)
{
    // Names and exit positions come from freshly painted sprites, while the pixels are decoded
    // from the files in craft. The sheet therefore shows what is on disk, and exits that no longer
    // match an old file appear out of place.
    const auto sprites = paintSprites();
    const int cellW = 440, cellH = 140;
    // Two columns by four rows, 880 by 560 px, give room for eight cells.
    juce::Image sheet (juce::Image::RGB, 2 * cellW, 4 * cellH, true);
    juce::Graphics g (sheet);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1e3a), 0, 0, juce::Colour (0xffd88a5a), 0, (float) sheet.getHeight(), false));
    g.fillAll();
    for (std::size_t i = 0; i < sprites.size(); ++i)
    {
        const auto& s = sprites[i];
        const auto hull = decodeWebp (readFile (craft.getChildFile (s.hullFile)));
        const auto glow = decodeWebp (readFile (craft.getChildFile (s.glowFile)));
        // Cells fill row by row. Sprite 5 goes to column 1, row 2, which puts its corner at x =
        // 452, y = 298, with the label in the 16 px above.
        const int x = (int) (i % 2) * cellW + 12, y = (int) (i / 2) * cellH + 18;
        g.setColour (juce::Colours::white);
        g.setFont (12.0f);
        g.drawText (s.hullFile + (hull.isValid() ? "" : "  (does not decode)"), x, y - 16, cellW, 14, juce::Justification::left);
        if (! hull.isValid())
            continue;
        g.drawImageAt (hull, x, y);
        if (glow.isValid())
            for (int gy = 0; gy < glow.getHeight(); ++gy)
                for (int gx = 0; gx < glow.getWidth(); ++gx)
                {
                    // Light is summed per channel, which ordinary alpha drawing would not do. The
                    // clamp matters because a sum such as 200 + 90 would wrap when narrowed to a
                    // byte; it becomes 255.
                    const auto add = glow.getPixelAt (gx, gy);
                    const auto base = sheet.getPixelAt (x + gx, y + gy);
                    sheet.setPixelAt (x + gx, y + gy,
                                      juce::Colour ((juce::uint8) std::min (255, base.getRed() + add.getRed()),
                                                    (juce::uint8) std::min (255, base.getGreen() + add.getGreen()),
                                                    (juce::uint8) std::min (255, base.getBlue() + add.getBlue())));
                }
        g.setColour (juce::Colours::lime);
        for (const auto& n : s.nozzles)
            g.drawEllipse ((float) x + n.x - n.radius, (float) y + n.y - n.radius, 2 * n.radius, 2 * n.radius, 1.0f);
    }
    return sheet;
}

int look (const juce::File& assets, const juce::File& out)
{
    const auto craft = assets.getChildFile ("sky/craft");
    // The directory is captured by value, so the source does not depend on the local variable.
    const FileSource files = [craft] (const std::string& name)
    { return readFile (craft.getChildFile (name)); };
    bool ok = true;
    for (const char* base : { "caravan", "acid_barge", "greenhouse", "airship_city", "caravan_prop", "acid_barge_prop",
                              "greenhouse_prop", "airship_city_fan" })
    {
        const auto sheet = previewModel (base, files);
        if (! sheet.isValid())
        {
            std::cerr << base << ".mesh does not read\n";
            // An unreadable model does not end the loop, so one run names every model that fails.
            ok = false;
            continue;
        }
        // After a failure the remaining models are still built and checked, but their pictures are
        // no longer saved.
        ok = ok && savePng (out.getChildFile (juce::String (base) + ".png"), sheet);
    }
    ok = ok && savePng (out.getChildFile ("sprites.png"), spriteSheet (craft));
    const auto icon = juce::ImageFileFormat::loadFrom (assets.getChildFile ("icon/SolvanemacOS1024.png"));
    // Validity is tested before the image is rescaled, and 512 halves the 1024 px icon.
    ok = ok && icon.isValid() && savePng (out.getChildFile ("icon.png"), icon.rescaled (512, 512));
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Must stay in scope until main returns, because both commands use JUCE's graphics classes.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String command = argc > 1 ? argv[1] : "";
    // argc counts the program name, so write needs exactly one argument and look two. Relative
    // paths resolve against the working directory and absolute ones are used as given. Exit code 2
    // is kept for wrong usage, apart from the 1 of a failed command.
    if (command == "write" && argc == 3)
        return write (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (command == "look" && argc == 4)
        return look (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                     juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    std::cerr << "usage: solvane_art write <assets> | look <assets> <out>\n";
    return 2;
}
