// The whole-pixel cache of a seldom changing component: at whole and fractional scales it draws
// what the component draws unbuffered (within a step of rounding), and a child's repaint shows.
#include "Fixtures.h"

#include "editor/WholePixelCache.h"

namespace solvane::tests
{
namespace
{
struct Bar : juce::Component
{
    Bar()
    {
        addAndMakeVisible (label);
        label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
    }
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::orange.withAlpha (0.6f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (3.3f), 7.0f);
    }
    void resized() override { label.setBounds (getLocalBounds().reduced (10, 4)); }
    juce::Label label { {}, "a header" };
};

// The bar painted over a blue ground, at a scale, into an image of the scaled size.
juce::Image drawn (Bar& bar, float scale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (bar.getWidth() * scale), (int) std::ceil (bar.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff203050));
    g.addTransform (juce::AffineTransform::scale (scale));
    bar.paintEntireComponent (g, false);
    return image;
}

int largestStep (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            most = std::max ({ most, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                               std::abs (p.getBlue() - q.getBlue()) });
        }
    return most;
}

TEST (WholePixelCache, DrawsWhatTheComponentDrawsAtEveryScale)
{
    for (const float scale : { 1.0f, 0.75f, 1.25f, 1.41f, 2.0f })
    {
        Bar plain, cached;
        plain.setSize (301, 54);
        cached.setSize (301, 54);
        cached.setCachedComponentImage (new ui::WholePixelCache (cached));
        const auto expected = drawn (plain, scale);
        EXPECT_LE (largestStep (expected, drawn (cached, scale)), 1) << "scale " << scale;

        plain.label.setText ("another text", juce::dontSendNotification);
        cached.label.setText ("another text", juce::dontSendNotification);
        const auto changed = drawn (plain, scale);
        ASSERT_GT (largestStep (expected, changed), 40);
        EXPECT_LE (largestStep (changed, drawn (cached, scale)), 1) << "scale " << scale << ": a child's repaint shows";
    }
}
} // namespace
} // namespace solvane::tests
