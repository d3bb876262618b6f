/*
 * Draws the component from a kept image, rendering it again only after an invalidation or when the
 * pixel size or scale differs.
 */
#include "editor/WholePixelCache.h"

#include "editor/DirectBlit.h"

#include <cmath>

namespace solvane::ui
{
void WholePixelCache::paint (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounded up so that a partly covered edge keeps its pixel: 101 units at 1.5 need 152.
    const int w = std::max (1, (int) std::ceil (owner.getWidth() * s)), h = std::max (1, (int) std::ceil (owner.getHeight() * s));
    if (! image.isValid() || image.getWidth() != w || image.getHeight() != h || s != scale)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true);
        scale = s;
        valid = false;
    }
    if (! valid)
    {
        image.clear (image.getBounds());
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (s));
        // Renders without the component's own alpha, which the final draw applies once.
        owner.paintEntireComponent (ig, true);
        valid = true;
    }
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    ui::drawOver (g, image, juce::AffineTransform::scale (1.0f / s));
}
} // namespace solvane::ui
