// The ground under the controls is two fills, a fade from the sky and the ground below it; at
// a zoom that puts their meeting on a fractional row, that row must still be covered fully, or
// the sky shows through as a light line across the face.
#include "EditorFixture.h"

namespace solvane::tests
{
namespace
{
using Face = EditorFixture;

TEST_F (Face, TheGroundFillsLeaveNoSeamAtAnyZoom)
{
    auto editor = open();
    auto& canvas = editor->canvasComponent();
    for (const bool open : { false, true })
    {
        editor->fold = open ? 1.0f : 0.0f;
        editor->proOpen = open;
        editor->placeControls();
        const int groundTop = editor->skyBounds.getBottom() - editor->foldPx;
        for (const float zoom : { 0.75f, 1.0f, 1.25f, 1.5f, 1.9f })
        {
            const int w = (int) std::ceil (canvas.getWidth() * zoom), h = (int) std::ceil (canvas.getHeight() * zoom);
            juce::Image image (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (zoom));
                editor->paintCanvas (g);
            }
            // Every row from the one the meeting falls in down to the face's last whole row; the
            // fade's own last rows may lack a step of alpha, a seam lets a fifth or more through.
            const int first = (int) std::floor (groundTop * zoom), last = (int) std::floor (canvas.getHeight() * zoom) - 1;
            int seen = 0;
            for (int y = first; y <= last; ++y)
                for (const int x : { 0, w / 3, w / 2, w - 1 - (int) zoom })
                    seen += image.getPixelAt (x, y).getAlpha() < 250 ? 1 : 0;
            EXPECT_EQ (seen, 0) << "zoom " << zoom << (open ? ", PRO open" : ", PRO closed") << ", meeting at row "
                                << groundTop * zoom;
        }
    }
}
} // namespace
} // namespace solvane::tests
