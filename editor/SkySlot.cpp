#include "editor/SkySlot.h"

namespace solvane
{
namespace
{
// No sky: the editor's own timer ticks and the canvas paints the ground.
class NoSky : public SkySlot
{
public:
    explicit NoSky (Context c)
        : SkySlot (std::move (c))
    {
    }

    Status status() const override { return { 0, false, 0.0, 0.0, "no sky" }; }
};
} // namespace

std::unique_ptr<SkySlot> SkySlot::make (Context context)
{
    return std::make_unique<NoSky> (std::move (context));
}
} // namespace solvane
