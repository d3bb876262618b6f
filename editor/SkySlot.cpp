// The editor's sky: the picture sky behind the canvas, fed the climate from the chain
// parameters and the weather from the processor's published meters.
#include "editor/SkySlot.h"

#include "editor/SkyClimate.h"
#include "editor/SkyPictures.h"

namespace solvane
{
namespace
{
class PictureSky : public SkySlot
{
public:
    explicit PictureSky (Context c)
        : SkySlot (std::move (c))
    {
    }

    ~PictureSky() override { drop(); }

    void build (bool) override
    {
        drop();
        pictures = std::make_unique<sky::SkyPictures>();
        pictures->weather = weatherOf (context.processor.meters);
        if (climateValid)
            pictures->climate = climate;
        context.editor.addAndMakeVisible (*pictures, 0);
        pictures->setTransform (transform);
        pictures->setBounds (bounds);
        if (pictures->failed())
            drop();
        if (context.runOwnTimer)
            context.runOwnTimer (true);
        context.editor.repaint();
    }

    void place (juce::Rectangle<int> area, const juce::AffineTransform& t) override
    {
        bounds = area;
        transform = t;
        if (pictures != nullptr)
        {
            pictures->setTransform (transform);
            pictures->setBounds (bounds);
        }
    }

    void follow (const tarnwick::space::solvane::ChainParams& p) override
    {
        // A set that turned out unreadable leaves the editor's ground.
        if (pictures != nullptr && pictures->failed())
        {
            drop();
            context.editor.repaint();
        }
        const auto now = climateOf (p);
        if (climateValid && sameClimate (now, climate))
            return;
        climate = now;
        climateValid = true;
        if (pictures != nullptr)
            pictures->climate = climate;
    }

    bool forced() const override { return skyForced(); }

    Status status() const override
    {
        if (pictures == nullptr)
            return { 0, false, 0.0, 0.0, "no sky" };
        return { pictures->frames(), false, pictures->composeMs(), 0.0, "PICTURES" };
    }

private:
    void drop()
    {
        if (pictures == nullptr)
            return;
        context.editor.removeChildComponent (pictures.get());
        pictures.reset();
    }

    std::unique_ptr<sky::SkyPictures> pictures;
    juce::Rectangle<int> bounds;
    juce::AffineTransform transform;
    sky::Climate climate;
    bool climateValid = false;
};
} // namespace

std::unique_ptr<SkySlot> SkySlot::make (Context context)
{
    return std::make_unique<PictureSky> (std::move (context));
}
} // namespace solvane
