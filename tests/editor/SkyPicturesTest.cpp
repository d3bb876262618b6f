// The picture sky from a small set of our own (and from the embedded set once it is built in):
// frames for several climates, what a broken set leaves, the layout's lines, the clouds
// image's size, the clear band, the timer's rate, the sharing and the off-thread decoding.
#include "Fixtures.h"
#include "SkyPicturesFixture.h"

#include "editor/SkyClimate.h"
#include "sky/CraftDebug.h"
#include "sky/EmbeddedArt.h"

#include <condition_variable>
#include <mutex>

namespace solvane::tests
{
namespace
{
using sky::Climate;
using sky::SkyPictures;

// Renders through JUCE's paintEntireComponent into an image of the component's own size, so the
// sky needs neither a window nor visibility. The size must have been set before, which skyOf()
// does. The image starts out black.
juce::Image frameOf (SkyPictures& sky)
{
    juce::Image image (juce::Image::RGB, sky.getWidth(), sky.getHeight(), true);
    juce::Graphics g (image);
    sky.paintEntireComponent (g, false);
    return image;
}

// Mean over the pixels of the summed red, green and blue distances, from 0 for equal images to 765
// for black against white. A change of 2 in each channel everywhere gives 6. Alpha is left out.
// Both images must have the same, non-empty size, since only the bounds of `a` are walked and its
// area is the divisor.
double difference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (a.getWidth() * a.getHeight());
}

// Counts colours on every second pixel of every second row, which is enough to tell a composed
// picture from a blank one: a 136 by 58 frame gives 68 * 29 = 1972 samples.
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

// Blocks until the set has been decoded and taken, so callers can check ready() or failed() at
// once, without racing the decoding. The load holds its own copy of the files, so `set` may be a
// temporary.
std::unique_ptr<SkyPictures> skyOf (const PictureSet& set, int w = 136, int h = 58)
{
    auto sky = std::make_unique<SkyPictures> (set.load());
    sky->waitForSet();
    sky->setSize (w, h);
    return sky;
}

// Steps the scene 40 times by 0.1, four seconds in all, on the calling thread, then paints it.
// Calling it again on the same sky goes on from where the scene stands; it doesn't start over.
juce::Image settledFrame (SkyPictures& sky, const Climate& climate, sky::Weather weather = {})
{
    sky.climate = climate;
    // Captured by value because the sky keeps this function after settledFrame() has returned and
    // its argument is gone.
    sky.weather = [weather]
    { return weather; };
    for (int i = 0; i < 40; ++i)
        sky.advance (0.1);
    return frameOf (sky);
}

// Every climate gets a sky of its own, so nothing carries over from the one before, and the frames
// are then compared pair by pair.
TEST (SkyPictures, ComposesDifferentFramesForDifferentClimates)
{
    const auto set = PictureSet::make();
    Climate low, high, fifth;
    low.tone = 0.0f;
    low.amount = 0.05f;
    high.tone = 1.0f;
    high.amount = 1.0f;
    fifth.interval = 7;
    fifth.predelay = 200.0f;
    // Only the third climate has voices sounding; the other two run with default weather, so they
    // differ by tone and amount alone.
    const sky::Weather loud { { { 0.3f, 0.3f, 0.4f, 0.0f } }, false };

    std::vector<juce::Image> frames;
    for (const auto& [climate, weather] : { std::pair (low, sky::Weather {}), std::pair (high, sky::Weather {}), std::pair (fifth, loud) })
    {
        auto sky = skyOf (set);
        ASSERT_TRUE (sky->ready());
        frames.push_back (settledFrame (*sky, climate, weather));
        EXPECT_GT (distinctColours (frames.back()), 20) << "a blank frame";
        // One frame for each of settledFrame()'s 40 steps: the paint that follows shows the last
        // one and must not add to the count.
        EXPECT_EQ (sky->frames(), 40);
    }
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_GT (difference (frames[i], frames[j]), 2.0) << "climates " << i << " and " << j << " look alike";
}

// Takes two frames of one sky four seconds apart. The first is taken after 40 steps too, so the
// comparison starts from a settled scene and not from the moment the climate was set.
TEST (SkyPictures, DriftMovesTheCloudsAndFreezeStopsThem)
{
    const auto set = PictureSet::make();
    for (const bool freeze : { false, true })
    {
        auto sky = skyOf (set);
        Climate climate;
        climate.freeze = freeze;
        const auto before = settledFrame (*sky, climate);
        const auto after = settledFrame (*sky, climate);
        // Not an exact zero, but close: over 136 * 58 = 7888 pixels, a mean of 0.01 allows a total
        // channel difference of less than 79 for the whole frame.
        if (freeze)
            EXPECT_LT (difference (before, after), 0.01) << "a frozen sky stands still";
        else
            EXPECT_GT (difference (before, after), 0.5) << "the clouds drift";
    }
}

// Checks the two ways to a frame against each other: handOver() gives the step to the worker,
// while advance() composes on the calling thread. For the same scene their pixels must be
// identical.
TEST (SkyPictures, ItsWorkerComposesTheFramesAPaintWould)
{
    const auto set = PictureSet::make();
    auto sky = skyOf (set);
    Climate climate;
    climate.tone = 0.8f;
    climate.amount = 0.7f;
    sky->climate = climate;
    const auto first = frameOf (*sky); // a first paint composes and tells the frame's size
    // Waiting for each frame keeps the next tick from finding the worker busy and being dropped,
    // so all 12 ticks are composed and the scene moves by 1.2 seconds.
    for (int i = 0; i < 12; ++i)
    {
        sky->waitForVariants();
        sky->handOver (0.1);
        sky->waitForFrame();
    }
    const auto handed = frameOf (*sky);
    EXPECT_GT (difference (first, handed), 0.5) << "the handed frames move";
    // A step of zero leaves the scene's time where it is, so any difference could only come from
    // composing on another thread.
    sky->advance (0.0); // the same scene, composed at the paint
    EXPECT_EQ (difference (handed, frameOf (*sky)), 0.0);

    // At a new size the paint stretches the last frame until the worker's frame of the size
    // lands, and that one is again what the paint would compose.
    sky->handOver (0.1);
    sky->waitForFrame();
    sky->setSize (160, 70);
    // The picture is not looked at, but the paint is needed: it is what tells the sky the new
    // frame size, and the next handOver() composes for that size.
    frameOf (*sky);
    sky->handOver (0.1);
    sky->waitForFrame();
    const auto resized = frameOf (*sky);
    sky->advance (0.0);
    EXPECT_EQ (difference (resized, frameOf (*sky)), 0.0);

    // Ticks that find the worker busy are not composed; closing waits for the frame under way.
    for (int i = 0; i < 5; ++i)
        sky->handOver (0.1);
    sky.reset();
}

// Each frame the worker composes waits for a pass, so that the test decides which ticks find
// the worker busy.
class Passes
{
public:
    void grant()
    {
        {
            std::lock_guard lock (mutex);
            ++left;
        }
        more.notify_all();
    }
    void take()
    {
        std::unique_lock lock (mutex);
        // The condition is checked under the lock, before sleeping and after each wake-up, so
        // neither an early grant nor a spurious wake-up upsets the count.
        more.wait (lock, [this]
                   { return left > 0; });
        --left;
    }

private:
    std::mutex mutex;
    std::condition_variable more;
    int left = 0;
};

// The set with blank cloud layers and no lights or craft, and a bright dawn: a frame is its
// backdrop, so it changes exactly when the backdrop is made anew.
PictureSet backdropOnly()
{
    auto set = PictureSet::make();
    set.files.erase ("craft_kv31_v0_l_near.jpg");
    // The iterator moves on in only one of the two branches, because erase() already returns the
    // next entry and invalidates the old one.
    for (auto it = set.files.begin(); it != set.files.end();)
    {
        const juce::String name (it->first);
        if (name.endsWith ("_glowA.jpg") || name.endsWith ("_glowB.jpg") || name.endsWith ("_sun.jpg"))
            it = set.files.erase (it);
        else
        {
            if (name.startsWith ("veils_") || name.startsWith ("towers_") || name.startsWith ("bank_"))
            {
                // Decoded only for its size: the black replacement must measure the same, as a
                // layer picture of another size makes the whole set fail.
                const auto picture = juce::ImageFileFormat::loadFrom (it->second.data(), it->second.size());
                it->second = jpegOf (juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), true));
            }
            ++it;
        }
    }
    juce::Image dawn (juce::Image::RGB, 16, 8, false);
    dawn.clear (dawn.getBounds(), juce::Colour (0xffc0c0c0));
    set.files["dawn.jpg"] = jpegOf (dawn);
    return set;
}

// A tick that finds the worker busy composes nothing: the frames counted are the pictures
// composed, and while the dawn moves its backdrop is made anew every fourth of them, whether
// every tick composes (stepped, or handed to an idle worker) or only every second or third.
TEST (SkyPictures, CountsAndPacesTheBackdropByPicturesComposed)
{
    const auto set = backdropOnly();
    constexpr int kStepped = -1; // advance() on the calling thread
    constexpr int kPictures = 12;
    for (const int busyTicks : { kStepped, 0, 1, 2 })
    {
        // Declared before the sky so that it is destroyed after it: the worker may use the gate
        // until the sky has closed.
        Passes passes;
        auto sky = skyOf (set);
        // Only the worker's frames may pass through the gate. The paint below and the stepped
        // case's advance() run on this thread with no pass granted, and would block forever if
        // they took one.
        sky->gateFrames ([&passes]
                         { passes.take(); });
        auto previous = frameOf (*sky); // a first paint composes and tells the frame's size
        Climate fifth;
        fifth.interval = 7; // the dawn moves from the octave's colour to the fifth's
        sky->climate = fifth;

        // One character for each picture, 'x' where the frame changed. With 12 pictures the
        // expected string is "...x...x...x", and a failure shows at which picture the pace
        // slipped.
        std::string changed, expected;
        std::vector<int> counted, composed;
        for (int n = 1; n <= kPictures; ++n)
        {
            if (busyTicks == kStepped)
                sky->advance (0.05);
            else
            {
                sky->handOver (0.05); // posted: the worker waits for its pass
                // The pass is still withheld, so these ticks are certain to come before the frame
                // is done. With busyTicks at 2, three ticks yield one picture, and the count must
                // end at 12, not 36.
                for (int i = 0; i < busyTicks; ++i)
                    sky->handOver (0.05); // finds the worker busy
                passes.grant();
                sky->waitForFrame();
            }
            counted.push_back (sky->frames());
            composed.push_back (n);
            const auto now = frameOf (*sky);
            // Any difference at all counts as a change. That works because nothing else in this
            // set can alter a pixel between two backdrops.
            changed += difference (previous, now) > 0.0 ? 'x' : '.';
            expected += n % 4 == 0 ? 'x' : '.';
            previous = now;
        }
        EXPECT_EQ (counted, composed) << "frames counted after each picture, ticks found busy " << busyTicks;
        EXPECT_EQ (changed, expected) << "pictures whose backdrop was made anew, ticks found busy " << busyTicks;

        // Checks the assumption the test rests on: if any cloud pixel were visible, drift could
        // change frames that kept their backdrop, and the 'x' marks would mean nothing.
        const juce::Image::BitmapData clouds (sky->cloudsImage(), juce::Image::BitmapData::readOnly);
        int covered = 0;
        for (int y = 0; y < clouds.height; ++y)
            for (int x = 0; x < clouds.width; ++x)
                covered += clouds.getPixelColour (x, y).getAlpha() != 0 ? 1 : 0;
        EXPECT_EQ (covered, 0) << "the clouds are blank, so a frame is its backdrop";
    }
}

// Damages one file at a time in an otherwise good set. Each case must end as failed, not as still
// loading, and must leave a plain night colour to paint.
TEST (SkyPictures, ABrokenSetIsNotReadyAndPaintsTheNight)
{
    const std::pair<const char*, const char*> cases[] {
        { "ground.jpg", "" },               // a required picture missing
        { "planet.jpg", "not a picture" },  // undecodable
        { "towers_a1_t2_b0.jpg", "short" }, // a layer picture missing
        { "bank_t0_b1.jpg", "wrong size" }, // a layer picture of another size
    };
    for (const auto& [file, damage] : cases)
    {
        auto set = PictureSet::make();
        const std::string d = damage;
        // The damage text doubles as an instruction: empty removes the file, "wrong size" puts in
        // a valid 10 by 10 JPEG, and anything else becomes the file's raw bytes.
        if (d.empty())
            set.files.erase (file);
        else if (d == "wrong size")
            set.files[file] = jpegOf (juce::Image (juce::Image::RGB, 10, 10, true));
        else
            set.files[file] = { d.begin(), d.end() };
        auto sky = skyOf (set);
        EXPECT_FALSE (sky->ready()) << file;
        EXPECT_TRUE (sky->failed()) << file;
        // A step on a failed set must be harmless and must not count as a composed frame.
        sky->advance (0.1);
        EXPECT_EQ (sky->frames(), 0) << file;
        EXPECT_EQ (frameOf (*sky).getPixelAt (10, 10).getARGB(), 0xFF0B0D22u) << file;
    }
}

// Builds the set directly, without a sky or a worker, to look at its parts. Missing or misfitting
// lights and sprites leave their own entries empty while `ok` stays true, in contrast to the
// required pictures above.
TEST (SkyPictures, LightPicturesAndSpritesAreOptional)
{
    auto set = PictureSet::make();
    set.files.erase ("towers_sun.jpg");
    set.files["bank_glowA.jpg"] = jpegOf (juce::Image (juce::Image::RGB, 5, 5, true));
    set.files.erase ("craft_kv31_v0_l_near.jpg");
    const auto baked = SkyPictures::Baked::build (set.source());
    EXPECT_TRUE (baked->ok);
    EXPECT_TRUE (baked->layers[1].sun.empty());
    EXPECT_TRUE (baked->layers[2].glowA.empty()) << "a light picture of another size is left out";
    EXPECT_FALSE (baked->layers[2].glowB.empty());
    EXPECT_TRUE (baked->sprites.empty());
    // Index 4 is the craft number that the layout gives this sprite; with its only picture gone,
    // that craft can't be shown.
    EXPECT_FALSE (baked->available[4]);
}

// Each case replaces the whole layout, so whatever its lines do not set keeps its built-in value.
// A line that can't be used is skipped without stopping the lines after it.
TEST (SkyPictures, LayoutLines)
{
    struct Case
    {
        const char* line;
        bool sprite;
    };
    const Case craft[] {
        { "craft craft_kv31_v0_l_near 4 0 0 0 40 10 20 5 30 -0", true },
        { "craft craft_kv31_v0_l_near 4 0 1 1 40 10 20 5 0.5 0.25", true },
        { "craft craft_kv31_v0_l_near 7 0 0 0 40 10 20 5 30 0", false }, // no such craft
        { "craft craft_kv31_v0_l_near 4 0 0 0 40 10 20 5 30", false },   // 11 tokens
        { "craft craft_kv31_v0_l_near 4 0 0 0 40 10 20 x 30 0", false }, // not a number
        { "craft craft_nothing 4 0 0 0 40 10 20 5 30 0", false },        // no picture
    };
    for (const auto& c : craft)
    {
        auto set = PictureSet::make();
        set.files["layout.txt"] = { c.line, c.line + std::strlen (c.line) };
        const auto baked = SkyPictures::Baked::build (set.source());
        EXPECT_EQ (baked->sprites.size(), c.sprite ? 1u : 0u) << c.line;
        EXPECT_EQ (baked->available[4], c.sprite) << c.line;
        if (c.sprite)
        {
            const auto& s = baked->sprites.begin()->second;
            EXPECT_EQ (s.image().getWidth(), 40);
            EXPECT_EQ (s.image().getHeight(), 10);
            EXPECT_GE (s.reach, 1.0f) << "the reach is at least 1";
        }
    }

    // Good lines are mixed with bad ones: a tones line with two values where three are needed, an
    // unknown layer, an unknown keyword and a lone word. The amounts line follows the short tones
    // line and must still be read.
    const std::string text = "# comment\nclouds 1\ntones 0 0.5\namounts 0.1 0.5 0.9\nplanet 1 2 3.5 4.25\n"
                             "layer towers 5 9 30\nlayer clouds 1 2 3\nnonsense 1 2\nx\n";
    auto set = PictureSet::make();
    set.files["layout.txt"] = { text.begin(), text.end() };
    const auto baked = SkyPictures::Baked::build (set.source());
    EXPECT_EQ (baked->cloudsHeight, 1) << "a height below 2 becomes 1";
    EXPECT_FLOAT_EQ (baked->tones[1], 0.687f) << "a short tones line is skipped";
    EXPECT_FLOAT_EQ (baked->amounts[2], 0.9f);
    EXPECT_FLOAT_EQ (baked->planetCentre[0], 3.5f);
    EXPECT_FLOAT_EQ (baked->planetCentre[1], 4.25f);
    EXPECT_EQ (baked->layers[1].top, 5);
    EXPECT_EQ (baked->layers[1].width, 30);
    // The layer's new width of 30 was accepted from the layout, but the pictures keep their old
    // size, so the fit is what fails here and not the parsing.
    EXPECT_FALSE (baked->ok) << "the towers' pictures no longer fit";
}

// The clouds keep the set's height of 300 and take their width from the view's proportions: a view
// of 1360 by 579 gives 300 * 1360 / 579 = 704.7, hence 705.
TEST (SkyPictures, CloudsImageSizeFollowsTheView)
{
    const auto set = PictureSet::make (300);
    for (const auto& [w, h, cw] : { std::tuple (600, 300, 600), std::tuple (1200, 300, 1200), std::tuple (1360, 579, 705) })
    {
        auto sky = skyOf (set, w, h);
        // A zero step composes the clouds image without moving the scene, so its size can be read
        // without a paint.
        sky->advance (0.0);
        EXPECT_EQ (sky->cloudsImage().getWidth(), cw);
        EXPECT_EQ (sky->cloudsImage().getHeight(), 300);
    }
}

TEST (SkyPictures, ClearBandEmptiesThePlanetsSurroundings)
{
    const auto set = PictureSet::make (60);
    for (const float predelay : { 0.0f, 400.0f })
    {
        auto sky = skyOf (set, 120, 60);
        Climate climate;
        climate.freeze = true; // the layers stand still
        climate.predelay = predelay;
        // Called for its 40 steps; the returned frame is not needed, because the band is checked
        // in the clouds' own alpha, before any backdrop lies behind it.
        settledFrame (*sky, climate);
        const auto& clouds = sky->cloudsImage();
        // Taken as a fraction of the image, so the point follows its size: at 120 by 60 it is
        // pixel (75, 34). With the layers frozen, both runs look at the same clouds there, and
        // only the predelay differs.
        const auto centre = clouds.getPixelAt ((int) (0.63 * clouds.getWidth()), (int) (0.57 * clouds.getHeight()));
        if (predelay > 0.0f)
            EXPECT_EQ (centre.getAlpha(), 0) << "band 1";
        else
            EXPECT_GT (centre.getAlpha(), 0) << "band 0";
    }
}

// The sky is never put on screen. Pumping messages for 600 ms leaves room for two ticks of 250 ms,
// and neither may compose a frame.
TEST (SkyPictures, AHiddenSkyTicksAtFourHertz)
{
    auto sky = skyOf (PictureSet::make());
    EXPECT_EQ (sky->timerMs(), 250);
    pump (600);
    EXPECT_EQ (sky->frames(), 0) << "composes nothing while hidden";
}

TEST (SkyPictures, DecodesOffTheMessageThreadAndShares)
{
    const auto set = PictureSet::make();
    // Declared before the load and the sky, since the reading function refers to it from another
    // thread and it must outlive both. It is atomic for the same reason.
    std::atomic<bool> decodingOnMessageThread { false };
    auto source = set.source();
    auto load = std::make_shared<SkyPictures::Load> ([&, source] (std::string_view name)
                                                     {
                                                         if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                                                             decodingOnMessageThread = true;
                                                         return source (name); });
    SkyPictures sky (load);
    // Waits on the load alone, which leaves the sky in the state between decoded and taken.
    // waitForSet() afterwards makes the sky take the set.
    load->wait();
    EXPECT_FALSE (sky.failed()) << "a decoded set that the sky has not taken yet is no failure";
    sky.waitForSet();
    EXPECT_TRUE (sky.ready());
    EXPECT_FALSE (decodingOnMessageThread.load());

    const auto a = SkyPictures::Baked::shared(), b = SkyPictures::Baked::shared();
    EXPECT_EQ (a, b) << "one set for every picture sky of the process";
}

// A sky closed while its set is still being decoded stops the decoding early and waits for it.
TEST (SkyPictures, ClosingWhileDecodingStopsTheWorker)
{
    const auto set = PictureSet::make();
    auto source = set.source();
    // Shared with the reading function, so the count can still be read after the sky and its load
    // are gone.
    auto reads = std::make_shared<std::atomic<int>> (0);
    {
        SkyPictures sky (std::make_shared<SkyPictures::Load> ([source, reads] (std::string_view name)
                                                              {
                                                                  ++*reads;
                                                                  // Slows every read so that the sky closes with most
                                                                  // of the set still unread; with instant reads the
                                                                  // worker could finish first and the count would
                                                                  // prove nothing.
                                                                  std::this_thread::sleep_for (std::chrono::milliseconds (20));
                                                                  return source (name); }));
        EXPECT_FALSE (sky.ready());
        EXPECT_FALSE (sky.failed());
    }
    EXPECT_LT (reads->load(), (int) set.files.size()) << "the worker stopped before reading every file";
}

// The embedded set, once the baked pictures are built in: complete, with all 30 sprites.
TEST (SkyPictures, EmbeddedSet)
{
    // An empty result means the picture is not in the program; the test then skips, so a build
    // without the baked art does not fail.
    if (sky::bakedFile ("ground.jpg").empty())
        GTEST_SKIP() << "the baked pictures are not built in yet";
    const auto baked = SkyPictures::Baked::build ([] (std::string_view n)
                                                  { return sky::bakedFile (n); });
    EXPECT_TRUE (baked->ok);
    EXPECT_EQ (baked->sprites.size(), 30u);
    for (bool a : baked->available)
        EXPECT_TRUE (a);
    EXPECT_EQ (baked->layers[1].variantCount, 27);
    // The total covers the variants of every layer, so the towers' 27 leave 18 for the others.
    EXPECT_EQ (baked->variants->size(), 45);
}

// The percentages get different values, so two fields that were swapped would show. They become
// fractions, 50 giving 0.5, while decay, predelay and bloom pass through unchanged.
TEST (SkyWiring, ClimateOfTheChainParameters)
{
    tarnwick::space::solvane::ChainParams p;
    p.amount = 0.25f;
    p.decay = 9.0f;
    p.tone = 1500.0f;
    p.mod = 50.0f;
    p.density = 80.0f;
    p.mix = 40.0f;
    p.predelay = 120.0f;
    p.bloom = 300.0f;
    p.duck = 30.0f;
    p.voiceB = 7;
    p.voiceBLevel = -20.0f;
    p.interval = 19;
    p.freeze = true;
    const auto c = climateOf (p);
    EXPECT_FLOAT_EQ (c.amount, 0.25f);
    EXPECT_FLOAT_EQ (c.decay, 9.0f);
    // 1500 is the low end of the parameter's range as the sky sees it, and maps to 0.
    EXPECT_FLOAT_EQ (c.tone, 0.0f);
    EXPECT_FLOAT_EQ (c.mod, 0.5f);
    EXPECT_FLOAT_EQ (c.density, 0.8f);
    EXPECT_FLOAT_EQ (c.mix, 0.4f);
    EXPECT_FLOAT_EQ (c.predelay, 120.0f);
    EXPECT_FLOAT_EQ (c.bloom, 300.0f);
    EXPECT_FLOAT_EQ (c.duck, 0.3f);
    // Decibels become a linear gain: 10^(-20 / 20) = 0.1, compared with a tolerance because of the
    // rounding in the power.
    EXPECT_NEAR (c.voiceBLevel, 0.1f, 1.0e-6f);
    EXPECT_EQ (c.interval, 19);
    EXPECT_EQ (c.voiceB, 7);
    EXPECT_TRUE (c.freeze);

    p.voiceBLevel = -100.0f;
    // Exactly zero is required; the plain formula would leave 10^(-100 / 20) = 0.00001.
    EXPECT_EQ (climateOf (p).voiceBLevel, 0.0f) << "-100 dB and below is silence";

    auto q = p;
    q.output = -12.0f;
    q.lowcut = 400.0f;
    q.bypass = true;
    EXPECT_TRUE (sameClimate (climateOf (p), climateOf (q))) << "output, low cut and bypass are not shown";
    q.mix = 41.0f;
    EXPECT_FALSE (sameClimate (climateOf (p), climateOf (q)));
}

// weatherOf() returns a function, called here at once. The four different levels pin down their
// order: input, wet, engine A, engine B.
TEST (SkyWiring, WeatherReadsThePublishedMeters)
{
    SolvaneProcessor::Meters meters;
    meters.inputRms = 0.1f;
    meters.wetRms = 0.2f;
    meters.engineRmsA = 0.3f;
    meters.engineRmsB = 0.4f;
    meters.frozen = true;
    const auto w = weatherOf (meters)();
    EXPECT_EQ (w.levels, (std::array<float, 4> { 0.1f, 0.2f, 0.3f, 0.4f }));
    EXPECT_TRUE (w.freeze);
}

// Names must match exactly, with no trimming and no folding of case, so "barge " and "KV207" both
// give 1, the code for any unknown text. A number is no shortcut either: "5" gives 1 too. Null,
// empty and "0" all give 0.
TEST (SkyWiring, CraftDebugCodes)
{
    const std::pair<const char*, int> cases[] { { nullptr, 0 }, { "", 0 }, { "0", 0 }, { "caravan", 2 }, { "barge", 3 }, { "kv207", 7 }, { "kv100", 8 }, { "KV207", 1 }, { "barge ", 1 }, { "5", 1 } };
    for (const auto& [value, code] : cases)
        EXPECT_EQ (sky::craftDebugCode (value), code) << (value == nullptr ? "unset" : value);
}
} // namespace
} // namespace solvane::tests
