// Pictures drawn straight into the software renderer's target where the renderer would pass
// over the rows plainly, through the Graphics elsewhere, and the very pixels of JUCE's own
// drawImage in every case (opaque and premultiplied pictures, targets of both formats, vector
// tails, translations, clips, opacity, layers).
#include "Fixtures.h"

#include "editor/DirectBlit.h"

#include <functional>

namespace solvane::tests
{
namespace
{
// Checks ui::drawOpaque and ui::drawOver by drawing twice onto copies of one random ground, once
// through them and once through juce::Graphics, and comparing the results byte for byte. Both
// contexts are put in the same state first, so a difference can only come from the draw itself.
// The value returned is checked as well as the pixels, since a draw that took the slower route
// would still give matching pixels. Pictures and grounds come from fixed seeds, so a failure
// repeats on the next run.
juce::Image noise (juce::Image::PixelFormat format, int w, int h, int seed)
{
    // The memory starts uncleared, which is fine only because the loops below write every pixel.
    juce::Image image (format, w, h, false);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));
    return image;
}

// Premultiplied ARGB with runs of transparent and of opaque pixels among translucent ones.
juce::Image translucent (int w, int h, int seed)
{
    // Cleared at creation, because the transparent runs below are skipped and not written.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Runs are eight pixels long and move on by one kind with each row: row 0 starts with
            // x 0 to 7 transparent, 8 to 15 opaque, 16 to 23 translucent, while row 1 starts with
            // the opaque run. A picture 37 wide so has four whole runs and one of five pixels in
            // each row.
            const int run = (x / 8 + y) % 3; // 0: transparent, 1: opaque, 2: translucent
            if (run == 0)
                continue;
            const auto c = juce::Colour ((juce::uint32) random.nextInt());
            image.setPixelAt (x, y, run == 1 ? c.withAlpha ((juce::uint8) 255) : c);
        }
    return image;
}

// Expects two images of equal size and format: the height, width and pixel stride are taken from
// the first alone.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly), q (b, juce::Image::BitmapData::readOnly);
    // Goes row by row over width times pixel stride, so padding at the end of a line is not
    // compared.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (p.getLinePointer (y), q.getLinePointer (y), (size_t) a.getWidth() * (size_t) p.pixelStride) != 0)
            return false;
    return true;
}

// One context state, tried with an opaque picture through drawOpaque and a translucent one through
// drawOver; both must take the same route.
struct Case
{
    const char* name;
    juce::Image::PixelFormat target;
    int w, h;                                      // the picture's size
    std::function<void (juce::Graphics&)> prepare; // the context's state before the draw
    // Also true where clip or position leaves nothing to draw.
    bool direct;                                   // the rows go straight into the target
};

const juce::Rectangle<int> kTarget { 0, 0, 48, 20 };

TEST (DirectBlit, DrawsJuceOwnPixelsStraightWhereTheRendererCopies)
{
    const auto none = [] (juce::Graphics&) {};
    const Case cases[] = {
        { "1 pixel", juce::Image::ARGB, 1, 1, none, true },
        { "odd widths across the vector steps", juce::Image::ARGB, 9, 5, none, true },
        { "ten pixels: one vector step", juce::Image::ARGB, 10, 3, none, true },
        { "wide", juce::Image::ARGB, 37, 11, none, true },
        { "RGB target", juce::Image::RGB, 21, 7, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (3.0f, 5.0f)); }, true },
        { "whole translation", juce::Image::ARGB, 30, 9, [] (juce::Graphics& g) { g.setOrigin ({ 7, 4 }); }, true },
        { "partly outside", juce::Image::ARGB, 40, 30, [] (juce::Graphics& g) { g.setOrigin ({ -5, -3 }); }, true },
        { "beyond the target", juce::Image::ARGB, 40, 30, [] (juce::Graphics& g) { g.setOrigin ({ 60, 0 }); }, true },
        { "a twentieth of a pixel: the renderer rounds", juce::Image::ARGB, 19, 6,
          [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (2.05f, 1.0f)); }, true },
        { "a quarter of a pixel: the renderer resamples", juce::Image::ARGB, 19, 6,
          [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (2.25f, 1.0f)); }, false },
        { "a quarter of a pixel at low quality: rounded", juce::Image::ARGB, 19, 6,
          [] (juce::Graphics& g)
          {
              // The shift of 2.25 is that of the case before, which expects resampling; with only
              // the quality changed, the picture lands on whole pixel 2 and the direct route is
              // expected.
              g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              g.addTransform (juce::AffineTransform::translation (2.25f, 1.0f));
          },
          true },
        { "scaled", juce::Image::ARGB, 12, 6, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); }, false },
        { "a clip of two rectangles", juce::Image::ARGB, 44, 18,
          [] (juce::Graphics& g)
          {
              // The two rectangles lie apart, x 1 to 10 and x 20 to 32, so the ground between them
              // must survive.
              juce::RectangleList<int> list ({ 1, 1, 10, 5 });
              list.add ({ 20, 8, 13, 9 });
              g.reduceClipRegion (list);
          },
          true },
        { "a clip with a hole", juce::Image::RGB, 44, 18, [] (juce::Graphics& g) { g.excludeClipRegion ({ 5, 3, 17, 6 }); }, true },
        { "a rounded clip", juce::Image::ARGB, 44, 18,
          [] (juce::Graphics& g)
          {
              // The curved corners cover some pixels only in part, which a plain copy of rows
              // cannot express.
              juce::Path p;
              p.addRoundedRectangle (2.0f, 2.0f, 30.0f, 14.0f, 5.0f);
              g.reduceClipRegion (p);
          },
          false },
        { "half opacity", juce::Image::ARGB, 20, 8, [] (juce::Graphics& g) { g.setOpacity (0.5f); }, false },
        { "nothing left to draw", juce::Image::ARGB, 20, 8, [] (juce::Graphics& g) { g.reduceClipRegion ({ 60, 60, 5, 5 }); }, true },
        { "in a translucent layer", juce::Image::ARGB, 30, 12, [] (juce::Graphics& g) { g.beginTransparencyLayer (0.5f); }, true },
    };
    // Each case uses three seeds, 1 to 3 for the first and 4 to 6 for the second, so a case added
    // in the middle changes the noise of those after it.
    int seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = noise (juce::Image::RGB, c.w, c.h, seed++);
        // Noise instead of a flat colour makes a pixel wrongly written outside the clip show up.
        const auto ground = noise (c.target, kTarget.getWidth(), kTarget.getHeight(), seed++);
        auto ours = ground.createCopy(), theirs = ground.createCopy();
        bool direct = false;
        {
            // The inner block ends the context before the pixels are read.
            juce::Graphics g (ours);
            c.prepare (g);
            direct = ui::drawOpaque (g, picture, picture.getBounds().toFloat());
        }
        {
            juce::Graphics g (theirs);
            c.prepare (g);
            g.drawImage (picture, picture.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        // Where false is expected the pixels must still match, so drawOpaque has to draw the
        // picture by the other route and not merely decline.
        EXPECT_EQ (direct, c.direct);
        EXPECT_TRUE (samePixels (ours, theirs));

        // The same context with a translucent picture composited over the target.
        const auto glass = translucent (c.w, c.h, seed++);
        // Fresh copies, as the first pair already holds the opaque picture.
        auto oursOver = ground.createCopy(), theirsOver = ground.createCopy();
        {
            juce::Graphics g (oursOver);
            c.prepare (g);
            direct = ui::drawOver (g, glass, {});
        }
        {
            juce::Graphics g (theirsOver);
            c.prepare (g);
            g.drawImageTransformed (glass, {});
        }
        EXPECT_EQ (direct, c.direct);
        EXPECT_TRUE (samePixels (oursOver, theirsOver));
    }
}

TEST (DirectBlit, StretchesToTheAreaAsDrawImageDoes)
{
    // A frame at the physical pixels of a component drawn at 75 %: the area in the component's
    // coordinates maps back onto whole pixels.
    const auto picture = noise (juce::Image::RGB, 30, 15, 7);
    const auto ground = noise (juce::Image::ARGB, 48, 20, 8);
    auto ours = ground.createCopy(), theirs = ground.createCopy();
    // At 0.75 the area of 40 x 20 becomes 30 x 15, exactly the picture's size, so each picture
    // pixel meets one target pixel despite the scaled context.
    const juce::Rectangle<float> area { 0.0f, 0.0f, 40.0f, 20.0f };
    bool direct = false;
    {
        juce::Graphics g (ours);
        g.addTransform (juce::AffineTransform::scale (0.75f));
        direct = ui::drawOpaque (g, picture, area);
    }
    {
        juce::Graphics g (theirs);
        g.addTransform (juce::AffineTransform::scale (0.75f));
        g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
    }
    // A scale in the context alone must not rule out the direct route; what counts is the
    // picture's final scale on the target, here 1, against 2 in the "scaled" case.
    EXPECT_TRUE (direct);
    EXPECT_TRUE (samePixels (ours, theirs));
}

TEST (DirectBlit, PutsAWholePixelCacheBackAtAFractionalScale)
{
    // A component's picture at the physical pixels of 75 %, drawn back by the inverse scale.
    const auto glass = translucent (45, 15, 9);
    const auto ground = noise (juce::Image::ARGB, 48, 20, 10);
    auto ours = ground.createCopy(), theirs = ground.createCopy();
    // One third has no exact float value, so this factor is rounded; together with the context's
    // 0.75 it must still count as a scale of 1.
    const auto back = juce::AffineTransform::scale (1.0f / 0.75f);
    bool direct = false;
    {
        juce::Graphics g (ours);
        g.addTransform (juce::AffineTransform::scale (0.75f));
        direct = ui::drawOver (g, glass, back);
    }
    {
        juce::Graphics g (theirs);
        g.addTransform (juce::AffineTransform::scale (0.75f));
        g.drawImageTransformed (glass, back);
    }
    // The 45 x 15 picture lands at its own size inside the 48 x 20 target, and the comparison
    // takes in the untouched ground around it.
    EXPECT_TRUE (direct);
    EXPECT_TRUE (samePixels (ours, theirs));
}
} // namespace
} // namespace solvane::tests
