// The cloud layers' variants decoded on demand: a knob move claims what it needs and never waits
// for it (the layer keeps its blend until the variants land), the blends then equal those of a
// fully decoded set, variants far from every open sky are dropped, two skies keep the union of
// their needs, and a sky closed while a decode runs stops cleanly.
#include "Fixtures.h"
#include "SkyPicturesFixture.h"

#include <condition_variable>

namespace solvane::tests
{
namespace
{
using sky::Climate;
using sky::LayerVariants;
using sky::SkyPictures;

// Holds every decode while closed (or until a generous deadline, after which `expired` tells).
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++entered;
        changed.notify_all();
        if (! changed.wait_for (lock, std::chrono::seconds (60), [this]
                                { return open; }))
            timedOut = true;
    }
    void set (bool isOpen)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        open = isOpen;
        entered = 0;
        changed.notify_all();
    }
    // Waits until a decode has come to the gate since it was last set.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (60), [this]
                                 { return entered > 0; });
    }
    bool expired()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return timedOut;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true, timedOut = false;
    int entered = 0;
};

// The set with none of its variants decoded, decoding them through the gate.
std::shared_ptr<SkyPictures::Load> gatedLoad (const PictureSet& set, std::shared_ptr<Gate> gate)
{
    const auto built = SkyPictures::Baked::build (set.source());
    auto copy = std::make_shared<SkyPictures::Baked> (*built);
    std::vector<LayerVariants::Bytes> files;
    for (int k = 0; k < built->variants->size(); ++k)
        files.push_back (built->variants->file (k));
    copy->variants = std::make_shared<LayerVariants> (std::move (files), [gate, inner = built->variants->decoder()] (const LayerVariants::Bytes& file)
                                                      {
                                                          gate->wait();
                                                          return inner (file); });
    return std::make_shared<SkyPictures::Load> (std::shared_ptr<const SkyPictures::Baked> (copy));
}

std::unique_ptr<SkyPictures> skyOn (std::shared_ptr<SkyPictures::Load> load)
{
    auto sky = std::make_unique<SkyPictures> (std::move (load));
    sky->waitForSet();
    sky->setSize (136, 58);
    return sky;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool hasClouds (const juce::Image& clouds)
{
    for (int y = 0; y < clouds.getHeight(); ++y)
        for (int x = 0; x < clouds.getWidth(); ++x)
            if (clouds.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

// Blends every layer again at the scene's tone and amount and composes: the clouds that the
// sky's decoded variants give now.
juce::Image blendedNow (SkyPictures& sky)
{
    for (int i = 0; i < 3; ++i)
        sky.mixVariants (i);
    sky.composeClouds();
    return sky.cloudsImage().createCopy();
}

// Steps the sky at the climate, its variants decoded before each step when `decoded`.
void stepAt (SkyPictures& sky, const Climate& climate, int steps, bool decoded = true)
{
    sky.climate = climate;
    for (int i = 0; i < steps; ++i)
    {
        if (decoded)
            sky.waitForVariants();
        sky.advance (0.1);
    }
}

Climate climateOf (float tone, float amount)
{
    Climate c;
    c.tone = tone;
    c.amount = amount;
    return c;
}

// Whether the variant of the layer (by amount, tone and billow) is decoded in the set.
bool decoded (const SkyPictures::Load& load, int layer, int amount, int tone, int billow)
{
    const auto& set = *load.set();
    return set.variants->pixels (set.layers[(size_t) layer].firstVariant + (amount * 3 + tone) * 3 + billow) != nullptr;
}
} // namespace

TEST (SkyVariants, AKnobMoveNeverWaitsAndThenBlendsAsAFullSet)
{
    struct Case
    {
        const char* name;
        Climate from, to;
    };
    const Case cases[] {
        { "tone down from the last variant to the first", climateOf (1.0f, 0.6f), climateOf (0.05f, 0.6f) },
        { "tone up from the first to the last", climateOf (0.05f, 0.6f), climateOf (1.0f, 0.6f) },
        { "amount up", climateOf (0.687f, 0.15f), climateOf (0.687f, 1.0f) },
        { "amount down", climateOf (0.687f, 1.0f), climateOf (0.687f, 0.15f) },
        { "both", climateOf (0.0f, 0.15f), climateOf (0.95f, 0.95f) },
    };
    const auto set = PictureSet::make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto gate = std::make_shared<Gate>();
        auto gated = skyOn (gatedLoad (set, gate));
        auto full = skyOn (set.load());
        ASSERT_TRUE (gated->ready() && full->ready());
        stepAt (*gated, c.from, 30);
        stepAt (*full, c.from, 30);
        ASSERT_TRUE (samePixels (blendedNow (*gated), blendedNow (*full)));

        // The knob moves while no decode can finish: every step returns, the layers keep
        // their blends, and the variants the move needs are asked for.
        gate->set (false);
        for (int i = 0; i < 20; ++i)
        {
            stepAt (*gated, c.to, 1, false);
            stepAt (*full, c.to, 1);
            EXPECT_TRUE (hasClouds (gated->cloudsImage()));
        }
        EXPECT_TRUE (gate->waitEntered()) << "the move asks for variants it has not got";
        EXPECT_FALSE (gate->expired()) << "no step waited for a decode";

        gate->set (true);
        gated->waitForVariants();
        EXPECT_TRUE (samePixels (blendedNow (*gated), blendedNow (*full))) << "once decoded, the same blends";
    }
}

TEST (SkyVariants, SkiesKeepTheUnionOfTheirNeedsAndFarVariantsAreDropped)
{
    const auto set = PictureSet::make();
    const auto load = set.load();
    const auto low = climateOf (0.0f, 0.15f), high = climateOf (1.0f, 0.15f);
    auto a = skyOn (load), b = skyOn (load);
    auto aAlone = skyOn (set.load()), bAlone = skyOn (set.load());
    for (int i = 0; i < 30; ++i)
    {
        stepAt (*a, low, 1);
        stepAt (*b, high, 1);
        stepAt (*aAlone, low, 1);
        stepAt (*bAlone, high, 1);
    }
    EXPECT_TRUE (samePixels (blendedNow (*a), blendedNow (*aAlone)));
    EXPECT_TRUE (samePixels (blendedNow (*b), blendedNow (*bAlone)));

    for (int billow = 0; billow < 3; ++billow)
    {
        EXPECT_TRUE (decoded (*load, 0, 0, 0, billow)) << "the veils' low tone, near the one sky";
        EXPECT_TRUE (decoded (*load, 0, 0, 2, billow)) << "the veils' high tone, near the other";
        EXPECT_TRUE (decoded (*load, 1, 0, 0, billow)) << "the towers' low amount at the low tone";
        EXPECT_TRUE (decoded (*load, 1, 0, 2, billow)) << "and at the high tone";
        for (int amount : { 1, 2 })
            for (int tone = 0; tone < 3; ++tone)
                EXPECT_FALSE (decoded (*load, 1, amount, tone, billow)) << "the towers' higher amounts, far from both";
    }

    b.reset();
    for (int billow = 0; billow < 3; ++billow)
    {
        EXPECT_FALSE (decoded (*load, 0, 0, 2, billow)) << "the high tone is dropped with the sky near it";
        EXPECT_TRUE (decoded (*load, 0, 0, 0, billow));
    }
    stepAt (*a, low, 1);
    stepAt (*aAlone, low, 1);
    EXPECT_TRUE (samePixels (blendedNow (*a), blendedNow (*aAlone)));
}

TEST (SkyVariants, ASkyClosedWhileADecodeRunsStopsCleanly)
{
    const auto set = PictureSet::make();
    {
        SCOPED_TRACE ("another sky stays: the decode lands and is dropped");
        auto gate = std::make_shared<Gate>();
        const auto load = gatedLoad (set, gate);
        auto staying = skyOn (load), closing = skyOn (load);
        stepAt (*staying, climateOf (0.0f, 0.15f), 3);
        stepAt (*closing, climateOf (0.0f, 0.15f), 3);
        gate->set (false);
        stepAt (*closing, climateOf (1.0f, 0.15f), 1, false);
        ASSERT_TRUE (gate->waitEntered());
        closing.reset();
        gate->set (true);
        stepAt (*staying, climateOf (0.0f, 1.0f), 3); // a decode after the closed sky's
        for (int billow = 0; billow < 3; ++billow)
            EXPECT_FALSE (decoded (*load, 0, 0, 2, billow));
        EXPECT_TRUE (decoded (*load, 1, 2, 0, 0));
    }
    {
        SCOPED_TRACE ("the last sky: the set's worker stops after its decode");
        auto gate = std::make_shared<Gate>();
        auto load = gatedLoad (set, gate);
        auto sky = skyOn (load);
        stepAt (*sky, climateOf (0.0f, 0.15f), 3);
        gate->set (false);
        stepAt (*sky, climateOf (1.0f, 1.0f), 1, false);
        ASSERT_TRUE (gate->waitEntered());
        sky.reset();
        std::thread opener ([gate]
                            {
                                std::this_thread::sleep_for (std::chrono::milliseconds (20));
                                gate->set (true); });
        load.reset(); // joins the worker once its decode is let through
        opener.join();
        EXPECT_FALSE (gate->expired());
    }
}
} // namespace solvane::tests
