#pragma once
// The sky without OpenGL: the same scene as the live sky, drawn from pictures rendered ahead of
// time. On its own timer it steps its scene, drifts three cloud layers, blends the baked
// variants of each layer for the current tone, amount and billowing, lights them with the
// voices' colours and the sun, and composes them into one small clouds image; the frame holds
// the backdrop (ground, tinted dawn, planet), the crossing craft as sprites and the clouds
// stretched over them.
//
// Driven by its timer, the sky composes each tick's frame on a worker thread of its own from a
// copy of the tick (a Shot) and shows it when it lands: the message thread only steps the scene
// and copies the frame to the window. A tick that comes while the worker is still composing
// is not composed. Stepped by advance() (tools and tests), it composes on the calling thread.
//
// The decoded set is shared by every picture sky of the process and is decoded on a worker
// thread, so the face opens at once; until the set is there the picture sky is transparent and
// the editor's ground shows. Its cloud layer variants are decoded on demand (see LayerVariants):
// while a variant that a blend weighs is not decoded yet, the layer keeps the blend it has (a
// sky's first blend of a layer waits for its variants, the layer left out until then).
#include "editor/FrameWorker.h"
#include "editor/SkyVariants.h"
#include "sky/Scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace solvane::sky
{
class SkyPictures : public juce::Component, private juce::Timer, private juce::AsyncUpdater
{
public:
    using Bytes = std::vector<std::uint8_t>;
    // A file of the baked set by its file name; empty when there is none.
    using FileSource = std::function<Bytes (std::string_view)>;

    class Load;

    // The decoded picture set; never changed once built.
    struct Baked
    {
        struct Layer
        {
            int top = 0, bottom = 0; // rows of the clouds image the layer covers
            int width = 0;           // the layer picture's width
            int amountCount = 1;     // 3 for the towers
            // The layer's variants in the set's `variants`, by amount, then tone, then billow:
            // keys firstVariant .. firstVariant + variantCount - 1, pixels of 4 bytes (blue,
            // green, red, alpha).
            int firstVariant = 0, variantCount = 0;
            // The light pictures; empty when absent. The glows as one byte a pixel (their blue,
            // the only channel read); the sun so too when its pixels are grey (sunGrey), else 4
            // bytes a pixel (blue, green, red, 0).
            Bytes glowA, glowB, sun;
            bool sunGrey = false;
        };

        // A craft's picture stays a JPEG file (a few tens of kB) until its pass: the picture sky
        // decodes the one it is about to show on a worker and drops it after the pass.
        struct Sprite
        {
            Bytes picture;                        // the stacked JPEG: colour above, alpha below
            float anchorX = 0.0f, anchorY = 0.0f; // the point placed at the craft's position
            float reach = 1.0f;                   // the picture's size that matches the craft's size
            float angle = 0.0f;                   // the picture's own turn, radians

            // The ARGB image (premultiplied) of the picture; invalid when it does not decode.
            juce::Image image() const;
        };

        bool ok = false; // every required picture was read
        // The ground stays a JPEG file (it is large and only drawn when a sky of a new size
        // makes its backdrop): its file and size.
        Bytes groundFile;
        int groundWidth = 0, groundHeight = 0;
        juce::Image planet, dawnPicture;
        Bytes dawnLight; // the dawn as (blue, green, red, 0) pixels
        int dawnWidth = 0, dawnHeight = 0;
        std::array<float, 2> planetCentre {};
        int cloudsHeight = 300;
        std::array<float, 3> tones { { 0.0f, 0.687f, 1.0f } };
        std::array<float, 3> amounts { { 0.15f, 0.6f, 1.0f } };
        std::array<Layer, 3> layers; // veils, towers, bank
        std::map<int, Sprite> sprites;
        std::array<bool, kCraftCount> available {};
        // The cloud layers' variants, decoded while a picture sky is near them; null when the
        // set is not complete.
        std::shared_ptr<LayerVariants> variants;

        // craft x 8 + variant x 4 + side x 2 + far (side 1: flying rightward).
        static int spriteKey (int craft, int variant, bool rightward, bool far)
        {
            return craft * 8 + variant * 4 + (rightward ? 2 : 0) + (far ? 1 : 0);
        }

        // The ground's picture, decoded (invalid when it does not decode).
        juce::Image groundPicture() const;

        // Reads "layout.txt" and the pictures it names; stops early when `cancel` is set.
        static std::shared_ptr<const Baked> build (const FileSource& files, const std::atomic<bool>* cancel = nullptr);
        // The process's set from the embedded files, being decoded or decoded (see Load).
        static std::shared_ptr<Load> shared();
    };

    // A set on its way: decoded on a worker thread of its own, shared by the picture skies that
    // hold it; the last one to let go stops and joins the worker.
    class Load
    {
    public:
        explicit Load (FileSource files);
        // A set that is already decoded.
        explicit Load (std::shared_ptr<const Baked> set);
        ~Load();

        bool done() const { return finished.load (std::memory_order_acquire); }
        // The decoded set once done, else null.
        std::shared_ptr<const Baked> set() const { return done() ? result : nullptr; }
        // Waits for the worker (for tools and tests that need the set now).
        std::shared_ptr<const Baked> wait();

    private:
        std::shared_ptr<const Baked> result;
        std::atomic<bool> finished { false }, cancel { false };
        std::thread worker;
    };

    // One drifting layer's blends.
    struct Live
    {
        std::array<Bytes, 3> mixed; // the layer's picture per billow variant at `tone` and `amount`
        Bytes current;              // the blend of two billow variants that is drawn
        float tone = 0.0f, amount = 0.0f;
        float billow = -1.0f; // the phase `current` was made for; -1 forces a new blend
        bool waiting = false; // a variant of the blend due is not decoded yet: `mixed` is held
    };

    // What one composition draws: a tick's scene, drift and billowing, the size it fills and
    // the craft's sprite. The composition reads only this, so a worker can compose from a copy
    // while the message thread steps on.
    struct Shot
    {
        Scene scene;
        Climate climate;
        std::array<double, 3> offsets {}; // each layer's drift, in pixels of its picture
        double billow = 0.0;
        int width = 0, height = 0; // the component's size
        int pw = 0, ph = 0;        // the frame's pixels (none until a paint has told them)
        int tick = 0;              // the tick the shot is of
        int picture = 0;           // its number among the pictures composed (the backdrop's pace)
        juce::Image sprite;        // the craft's decoded sprite, of key spriteKey (-1: none)
        int spriteKey = -1;
    };

    explicit SkyPictures (std::shared_ptr<Load> set = Baked::shared());
    ~SkyPictures() override;

    // Whether the set is decoded and complete; `failed` once it is decoded and not.
    bool ready() const { return baked != nullptr && baked->ok; }
    bool failed() const
    {
        const auto set = load->set();
        return load->done() && (set == nullptr || ! set->ok);
    }

    // Written by the editor on the message thread.
    Climate climate;
    std::function<Weather()> weather; // empty means silence

    // The pictures composed; a tick that finds the worker busy composes none.
    int frames() const { return frameCount; }
    // The mean time of a clouds composition over the last 30 ticks; -1 until then.
    float composeMs() const { return composeMean.load (std::memory_order_relaxed); }
    const Scene& sceneNow() const { return scene; }
    const juce::Image& cloudsImage() const { return clouds; }
    // Waits for a frame the worker is composing and shows it (for tests).
    void waitForFrame();
    int timerMs() const { return getTimerInterval(); }

    // Blocks until the set is decoded and takes it (for tools and tests that paint at once).
    void waitForSet()
    {
        load->wait();
        adopt();
    }
    // Claims the variants that the climate now needs and waits until they are decoded (for
    // tools and tests that paint at once).
    void waitForVariants();
    // One tick's work without the timer's checks: steps the scene by dt, drifts and composes
    // on the calling thread.
    void advance (double dt);
    // One tick as the timer runs it: steps by dt and hands the frame to the worker (once a
    // paint has told the frame's size).
    void handOver (double dt);
    // Runs `gate` on the worker before each frame it composes (for tests that hold the worker
    // busy over the ticks they choose).
    void gateFrames (std::function<void()> gate);
    // The key of the craft sprite held decoded (-1 when none) and a wait for the one on its way
    // (for tools and tests that paint at once).
    int spriteHeld() const { return spriteKeyHeld; }
    void waitForSprite();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override { retime(); }
    void parentHierarchyChanged() override { retime(); }

    // The blends and the composition (public for the tests' tables).
    void mixVariants (int layer);
    void mixBillow (int layer);
    void composeClouds();

private:
    // Claims the layer variants that the scene's tone and amount blend, and those on the way to
    // the climate's and within a knob's short move of either.
    void claimVariants();
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void retime();
    bool adopt();
    // Steps the scene, the craft's sprite, the drift and the billowing by dt.
    void step (double dt);
    // The shot of the current tick at the frame's size pw x ph.
    Shot shotNow (int pw, int ph) const;
    // Composes the shot's frame into `into` from the clouds composed for it (the backdrop anew
    // when due).
    void composeFrameOf (juce::Image& into);
    void composeCloudsTimed();
    // Takes the frame the worker has landed, if it has one and is idle; takeLanded repaints too.
    bool swapLanded();
    void takeLanded();
    void composeBackdrop (int w, int h);
    void drawCraft (juce::Graphics& g, float w, float h) const;
    // The sprite of a pass: its own key, else the other distance's; -1 when the set has neither.
    int spriteOf (const CraftSky::Pass& pass) const;
    // Starts the decoding of the sprite that flies or comes within a second, takes it when it
    // has landed, and drops a sprite whose pass is over.
    void prepareSprite();
    // The picture at the target's pixels: backdrop, craft and the clouds stretched over them.
    void composeFrame (juce::Image& into);
    void stretchClouds (const juce::Image& under, juce::Image& into);

    std::shared_ptr<Load> load;
    std::shared_ptr<const Baked> baked;

    // The message thread's: the scene it steps and what it shows.
    Scene scene;
    int rate = 30;
    int tickCount = 0;  // ticks stepped
    int frameCount = 0; // pictures composed, one a tick at most (a tick again at a new size is the same)
    double lastTime = 0.0;
    std::array<double, 3> drift {}; // each layer's offset, in pixels of its picture
    double billow = 0.0;
    juce::Image frame;          // the frame shown, in RGB
    int frameOf = -1;           // the tick `frame` shows
    int paintW = 0, paintH = 0; // the frame's pixels at the last paint
    bool handingOver = false;   // the timer drives the sky: frames come from the worker
    juce::Image sprite;         // the decoded sprite of key spriteKeyHeld
    int spriteKeyHeld = -1, spriteKeyDecoding = -1;
    std::future<juce::Image> spriteDecode;

    // The composition's (the worker's while it composes): the shot and all it keeps between
    // frames.
    Shot shot;
    juce::Image landedFrame;            // the worker's frame until it is shown
    std::atomic<bool> landed { false }; // landedFrame holds a frame not shown yet
    std::atomic<float> composeMean { -1.0f };
    double composeTotal = 0.0;
    int composeCount = 0;
    std::array<Live, 3> live;
    int variantClaim = -1;        // this sky's claimant id in the set's variants
    std::vector<int> variantKeys; // what it claims
    // The scene's and the target's tone and amount it claimed for (none yet: no value is equal).
    static constexpr float kNoClaim = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 4> claimedFor { kNoClaim, kNoClaim, kNoClaim, kNoClaim };
    int composeCounter = 0;
    juce::Image clouds, backdrop; // the backdrop in RGB, copied as it is
    juce::Image groundLayer;      // the night and the ground at the backdrop's size
    std::array<float, 3> backdropDawn { { -1.0f, -1.0f, -1.0f } };
    std::vector<int> sunProfile;
    std::vector<std::uint8_t> composeScratch;      // a layer's rows, unwrapped
    std::vector<int> stretchFrom, stretchWeight;   // per target column: source column, weight of the next
    std::vector<std::uint16_t> stretchWide;        // two of the clouds' rows stretched to the frame's width
    std::array<int, 2> stretchRows { { -1, -1 } }; // the clouds' rows they hold (-1: none)
    std::function<void()> frameGate;               // run by the worker before each frame
    std::unique_ptr<ui::FrameWorker> worker;       // made when the timer first hands a frame over

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyPictures)
};
} // namespace solvane::sky
