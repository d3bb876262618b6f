#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// A constrainer that hands the bounds, less a border, to another constrainer and puts the
// border back afterwards, keeping the edges that are not being dragged where they were.
// (This JUCE version has no such class; the window's constrainer is built on this one.)
class BorderedComponentBoundsConstrainer : public ComponentBoundsConstrainer
{
public:
    virtual ComponentBoundsConstrainer* getWrappedConstrainer() const = 0;
    virtual BorderSize<int> getAdditionalBorder() const = 0;

    void checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds,
                      const Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override
    {
        auto* wrapped = getWrappedConstrainer();

        if (wrapped == nullptr)
        {
            ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, stretchingTop,
                                                     stretchingLeft, stretchingBottom, stretchingRight);
            return;
        }

        const auto border = getAdditionalBorder();
        const auto requested = bounds;

        auto inner = border.subtractedFrom (bounds);
        wrapped->checkBounds (inner, border.subtractedFrom (previousBounds), limits, stretchingTop,
                              stretchingLeft, stretchingBottom, stretchingRight);
        bounds = border.addedTo (inner).withPosition (requested.getPosition());

        // An edge that is not dragged stays put: the size change goes to the dragged side.
        if (stretchingTop && ! stretchingBottom)
            bounds = bounds.withBottomY (previousBounds.getBottom());
        if (stretchingBottom && ! stretchingTop)
            bounds = bounds.withY (previousBounds.getY());
        if (stretchingLeft && ! stretchingRight)
            bounds = bounds.withRightX (previousBounds.getRight());
        if (stretchingRight && ! stretchingLeft)
            bounds = bounds.withX (previousBounds.getX());
    }
};
} // namespace juce
