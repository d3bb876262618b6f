#include "appkit/ProductHeader.h"
#include "appkit/Brand.h"
#include "appkit/BrandFonts.h"
#include "support/Painting.h"

#include <cmath>
#include <gtest/gtest.h>

namespace solvane::tests
{
using namespace tarnwick::appkit;
using namespace tarnwick::appkit::chrome;

namespace
{
using R = juce::Rectangle<int>;

const ProductCard kTestCard { "Pellomar", "Solvane", "solvane", "https://example.invalid/tarnwick/solvane", "solvane", "Solvane", "", juce::Colour (0xff9778ffu) };

// The editor's header: transparent bar, no typeface of its own, 4 registers.
struct Rig
{
    explicit Rig (int width = 1360, const ProductCard& card = kTestCard)
        : header (card, {}, faceTheme(), { 30.0f, 50.0f, false }, 4)
    {
        header.setBounds (0, 0, width, 54);
    }

    static ChromeTheme faceTheme()
    {
        ChromeTheme t;
        t.background = juce::Colours::transparentBlack;
        return t;
    }

    // The blister's width from its mark, as the header works it out.
    int blisterWidth() const { return (int) std::ceil (42.0f + 10.0f + (float) header.brandMark.preferredContentWidth (50)); }

    void fill()
    {
        for (auto* c : { &stamp, &load, &full, &gear })
            c->setVisible (true);
        header.setSlot (1, &stamp, 60);
        header.setSlot (2, &load, 120);
        header.setSlot (3, &full, 30);
        header.setSlot (4, &gear, 30);
    }

    ProductHeader header;
    juce::Component stamp, load, full, gear;
};
} // namespace

TEST (ProductHeader, LayoutAtTheDesignWidth)
{
    Rig rig;
    auto& h = rig.header;
    const int b = rig.blisterWidth();
    ASSERT_GT (b, 52); // the mark measured its text
    EXPECT_EQ (h.blister.getBounds(), R (0, 0, b, 50));
    EXPECT_EQ (h.compareCell.getWidth(), 160);
    EXPECT_EQ (h.compareCell.getHeight(), 30);
    EXPECT_EQ (h.presetCell.getWidth(), h.presetCell.preferredWidth < 48 ? 96 : h.presetCell.preferredWidth + 48);
    EXPECT_EQ (h.presetCell.getX() - h.compareCell.getRight(), 40); // the largest gap
    // Centred in what the blister leaves of the bar (its right end 8 in).
    const int group = h.presetCell.getRight() - h.compareCell.getX();
    EXPECT_EQ (h.compareCell.getX(), b + (1352 - b - group) / 2);
    EXPECT_EQ (h.underline.getBounds(), h.getLocalBounds());

    // The editor's four trailing components, right to left from 8 in, 6 apart, inset 2 and 4.
    rig.fill();
    EXPECT_EQ (rig.gear.getBounds(), R (1324, 4, 26, 22));
    EXPECT_EQ (rig.full.getBounds(), R (1288, 4, 26, 22));
    EXPECT_EQ (rig.load.getBounds(), R (1162, 4, 116, 22));
    EXPECT_EQ (rig.stamp.getBounds(), R (1096, 4, 56, 22));
    EXPECT_EQ (h.presetCell.getX() - h.compareCell.getRight(), 40);

    // Hiding the full-screen button closes its gap.
    rig.full.setVisible (false);
    EXPECT_EQ (rig.load.getBounds(), R (1198, 4, 116, 22));
    EXPECT_EQ (rig.stamp.getBounds(), R (1132, 4, 56, 22));
}

TEST (ProductHeader, NarrowHeaderSlidesTheBlisterOutAtTheLeft)
{
    Rig rig (560);
    rig.fill();
    auto& h = rig.header;
    const int b = rig.blisterWidth();
    EXPECT_EQ (h.presetCell.getWidth(), 48 + 48); // the preset cell at its least
    const int room = 560 - 8 - (60 + 6) - (120 + 6) - (30 + 6) - (30 + 6) - b;
    const int overflow = juce::jmin (0, room - 104 - 48 - 126);
    ASSERT_LT (overflow, 0);
    EXPECT_EQ (h.blister.getX(), overflow);
    EXPECT_EQ (rig.gear.getRight(), 560 - 8 - 2); // the right-hand parts stay in place
    EXPECT_GE (h.compareCell.getX(), b + overflow);
    EXPECT_LE (h.presetCell.getRight(), rig.stamp.getX() - 2);
}

TEST (ProductHeader, SlotsFollowTheirComponents)
{
    Rig rig;
    auto& h = rig.header;
    auto gone = std::make_unique<juce::Component>();
    h.setSlot (4, gone.get(), 30);
    EXPECT_EQ (gone->getParentComponent(), &h);
    EXPECT_TRUE (gone->isVisible());
    EXPECT_EQ (h.getIndexOfChildComponent (&h.underline), h.getNumChildComponents() - 1); // the line stays on top
    EXPECT_EQ (gone->getBounds(), R (1324, 4, 26, 22));

    gone.reset(); // deleting it empties its slot
    EXPECT_EQ (h.slots[4].component, nullptr);

    h.setSlot (1, &rig.stamp, 60);
    h.setSlot (1, nullptr, 0);
    EXPECT_EQ (rig.stamp.getParentComponent(), nullptr);
    h.setSlot (7, &rig.stamp, 60); // no such slot
    h.setSlot (-1, &rig.stamp, 60);
    EXPECT_EQ (rig.stamp.getParentComponent(), nullptr);
}

TEST (ProductHeader, ClicksBelowTheBarReachItOnlyInTheBlister)
{
    Rig rig;
    auto& h = rig.header;
    const int b = rig.blisterWidth();
    struct Case
    {
        int x, y;
        bool hit;
    };
    for (const auto& c : { Case { 700, 0, true }, Case { 700, 29, true }, Case { 700, 30, false }, Case { 5, 45, true },
                           Case { b - 1, 49, true }, Case { b, 40, false }, Case { 5, 50, false } })
        EXPECT_EQ (h.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST (ProductHeader, ThemeMenuLookAndMark)
{
    Rig rig;
    auto& h = rig.header;
    // A theme without a typeface gets the wordmark's and a spacing of 0.06; one with keeps its own.
    EXPECT_EQ (h.theme.face, brand::wordmarkTypeface());
    EXPECT_FLOAT_EQ (h.theme.tracking, 0.06f);
    ChromeTheme own;
    own.face = brand::textTypeface();
    own.tracking = 0.02f;
    EXPECT_FLOAT_EQ (ProductHeader::withFamilyFace (own).tracking, 0.02f);
    EXPECT_EQ (ProductHeader::withFamilyFace (own).face, brand::textTypeface());
    EXPECT_EQ (h.compareCell.theme.face, h.theme.face);
    EXPECT_EQ (h.presetCell.name.theme.face, h.theme.face);

    EXPECT_EQ (h.menuLook.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack.brighter (0.25f));
    EXPECT_EQ (h.menuLook.findColour (juce::PopupMenu::highlightedBackgroundColourId), h.theme.accent.withAlpha (0.35f));
    EXPECT_EQ (h.menuLook.face, h.theme.face);

    auto& mark = h.brandMark;
    EXPECT_EQ (h.blister.shownMark(), &mark);
    EXPECT_EQ (mark.inset, 5.0f);
    EXPECT_EQ (mark.getBounds(), h.blister.getLocalBounds());
    EXPECT_EQ (mark.artless, 1);
    EXPECT_EQ (mark.brandColour, kMakerInk);
    EXPECT_EQ (mark.nameHover, brand::orange);
    EXPECT_EQ (mark.pageText, "https://example.invalid/tarnwick/solvane");

    // The lockup sits in the 39-pixel square right of the mark, within the blister.
    const auto placed = mark.layout (50);
    ASSERT_TRUE (placed.valid);
    EXPECT_EQ (placed.mark, juce::Rectangle<float> (5, 5, 39, 39));
    EXPECT_FLOAT_EQ (placed.textX, 5 + 39 + 10);
    EXPECT_LE (placed.textX + juce::jmax (placed.lockup.brandWidth, placed.lockup.nameWidth), (float) h.blister.getWidth());
    EXPECT_EQ (mark.preferredContentWidth (50),
               (int) std::ceil (39 + 10 + juce::jmax (placed.lockup.brandWidth, placed.lockup.nameWidth) + 2));
    EXPECT_FALSE (mark.layout (11).valid); // no square left: nothing drawn
}

TEST (ProductHeader, ApostrophesBecomeTypographic)
{
    const ProductCard card { "Tarn'wick", "It's", "k", "https://example.invalid/", "k", "K", "", {} };
    Rig rig (1360, card);
    EXPECT_EQ (rig.header.brandMark.brandText, juce::String::fromUTF8 ("Tarn\xe2\x80\x99wick"));
    EXPECT_EQ (rig.header.brandMark.nameText, juce::String::fromUTF8 ("It\xe2\x80\x99s"));
}

TEST (ProductHeader, ShortNamesGrowToTheBrandsWidth)
{
    struct Case
    {
        const char* brand;
        const char* name;
        int limit;
    };
    for (const auto& c : { Case { "Pellomar", "Pellomar", Lockup::kAsIs }, Case { "Pellomar", "Wi", Lockup::kLowered },
                           Case { "Pel", "A much longer product", Lockup::kRaised } })
    {
        const ProductCard card { c.brand, c.name, "k", "https://example.invalid/", "k", "K", "", {} };
        Rig rig (1360, card);
        const auto placed = rig.header.brandMark.layout (50);
        ASSERT_TRUE (placed.valid) << c.name;
        EXPECT_EQ (placed.lockup.limit, c.limit) << c.name;
        if (c.limit == Lockup::kLowered)
        {
            EXPECT_FLOAT_EQ (placed.lockup.nameHeight, 1.6f * placed.lockup.brandHeight);
        }
        if (c.limit == Lockup::kRaised)
        {
            EXPECT_FLOAT_EQ (placed.lockup.nameHeight, 0.9f * placed.lockup.brandHeight);
        }
    }
}

TEST (BrandBlister, OutlineAndUnderline)
{
    // The filled tab: bar-wide at the top, down to one pixel above its bottom.
    const auto narrow = BrandBlister::outline (183.0f, 50.0f, 30.0f, false);
    EXPECT_EQ (narrow.getBounds(), juce::Rectangle<float> (0, 0, 183, 49));
    EXPECT_TRUE (narrow.contains (2.0f, 47.0f));    // a straight left edge
    EXPECT_FALSE (narrow.contains (181.0f, 47.0f)); // the soft shoulder at the right
    const auto wide = BrandBlister::outline (183.0f, 50.0f, 30.0f, true);
    EXPECT_FALSE (wide.contains (2.0f, 47.0f));

    // The line: along the bar's edge, around the tab, to the header's right end.
    const auto line = ChromeUnderline::linePath ({ 0, 0, 183, 50 }, 1360.0f, 30.0f, false);
    EXPECT_EQ (line.getBounds(), juce::Rectangle<float> (0, 30, 1360, 19));
    const auto moved = ChromeUnderline::linePath ({ 100, 0, 183, 50 }, 1360.0f, 30.0f, true);
    EXPECT_EQ (moved.getBounds(), juce::Rectangle<float> (0, 30, 1360, 19));
    const auto out = ChromeUnderline::linePath ({ -40, 0, 183, 50 }, 1360.0f, 30.0f, false);
    EXPECT_EQ (out.getBounds().getX(), -40.0f);
}
} // namespace solvane::tests
