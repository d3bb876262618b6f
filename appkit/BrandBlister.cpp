/*
 * Builds the filled tab and the hairline around it from one shared edge routine, appendBottomLine,
 * so that fill and stroke follow the same curve. BrandBlister keeps a non-owning pointer to its
 * mark and ChromeUnderline one to its blister; both listen to the component they point at and drop
 * the pointer when it is deleted. Each object holds its own copy of the metrics and theme, so a
 * change has to be made in both to keep line and fill together.
 */
#include "appkit/BrandBlister.h"

namespace tarnwick::appkit::chrome
{
namespace
{
constexpr int kCurveSteps = 30;
constexpr float kCurveWidth = 30.0f;

// Eases 0..1 to 0..1 with zero slope at both ends; 0.5 gives 2 * 0.25 = 0.5. The input is not
// clamped here, so the callers do it.
float smoothstep (float f)
{
    return (3.0f - 2.0f * f) * f * f;
}
} // namespace

BrandBlister::BrandBlister (const ChromeMetrics& m, const ChromeTheme& t)
    : metrics (m),
      theme (t)
{
    setInterceptsMouseClicks (false, true);
}

BrandBlister::~BrandBlister()
{
    // A mark may outlive the blister, so it must lose the listener and its inset here.
    setMark (nullptr);
}

void BrandBlister::setMark (BlisterMark* m)
{
    if (m == mark)
        return;
    if (mark != nullptr)
    {
        mark->removeComponentListener (this);
        removeChildComponent (mark);
        mark->inset.reset();
    }
    mark = m;
    if (mark != nullptr)
    {
        // The inset is worked out only when the mark changes, from metrics.wide at that moment.
        mark->inset = metrics.wide ? 47.0f : 5.0f;
        addAndMakeVisible (mark);
        mark->addComponentListener (this);
        mark->setBounds (getLocalBounds());
    }
}

void BrandBlister::appendBottomLine (juce::Path& p, float x, float width, float top, float bottom, bool wide)
{
    const float depth = bottom - top;
    if (wide)
    {
        p.lineTo (x + 12.0f, top);
        for (int i = 1; i <= kCurveSteps; ++i)
        {
            const float u = (float) i / kCurveSteps;
            p.lineTo (x + 12.0f + kCurveWidth * u, top + smoothstep (juce::jmin (1.0f, u)) * depth);
        }
    }
    else
    {
        p.lineTo (x, bottom);
    }

    // The right curve starts 42 before the end and takes 30, leaving 12 flat: at x = 0 and width
    // 200 it runs from 158 to 188. A wide left curve ends at x + 42, so a wide tab needs a width
    // of at least 84 or the edge doubles back.
    const float e = x + width - 42.0f;
    p.lineTo (e, bottom);
    for (int i = 1; i <= kCurveSteps; ++i)
    {
        const float u = (float) i / kCurveSteps;
        p.lineTo (e + kCurveWidth * u, top + smoothstep (juce::jlimit (0.0f, 1.0f, 1.0f - u)) * depth);
    }
    p.lineTo (x + width, top);
}

juce::Path BrandBlister::outline (float width, float height, float barHeight, bool wide)
{
    juce::Path p;
    p.startNewSubPath (0.0f, barHeight);
    // The edge sits one pixel above the component's bottom, as in ChromeUnderline::linePath, which
    // leaves room for the stroke.
    appendBottomLine (p, 0.0f, width, barHeight, height - 1.0f, wide);
    p.lineTo (width, 0.0f);
    p.lineTo (0.0f, 0.0f);
    p.closeSubPath();
    return p;
}

void BrandBlister::paint (juce::Graphics& g)
{
    g.setColour (theme.background);
    g.fillPath (outline ((float) getWidth(), (float) getHeight(), metrics.barHeight, metrics.wide));
}

void BrandBlister::resized()
{
    if (mark != nullptr)
        mark->setBounds (getLocalBounds());
}

void BrandBlister::componentBeingDeleted (juce::Component& c)
{
    if (&c == mark)
        mark = nullptr;
}

ChromeUnderline::ChromeUnderline (BrandBlister& b, const ChromeMetrics& m, const ChromeTheme& t)
    : metrics (m),
      theme (t),
      blister (&b)
{
    setInterceptsMouseClicks (false, false);
    blister->addComponentListener (this);
}

ChromeUnderline::~ChromeUnderline()
{
    if (blister != nullptr)
        blister->removeComponentListener (this);
}

juce::Path ChromeUnderline::linePath (juce::Rectangle<float> b, float width, float barHeight, bool wide)
{
    const float bottom = b.getBottom() - 1.0f;
    juce::Path p;
    // A narrow tab at the left border starts at its bottom corner, so no line is drawn down its
    // left side.
    if (! wide && b.getX() <= 0.0f)
    {
        p.startNewSubPath (b.getX(), bottom);
    }
    else
    {
        p.startNewSubPath (juce::jmin (b.getX(), 0.0f), barHeight);
        if (b.getX() > 0.0f)
            p.lineTo (b.getX(), barHeight);
    }
    BrandBlister::appendBottomLine (p, b.getX(), b.getWidth(), barHeight, bottom, wide);
    p.lineTo (width, barHeight);
    return p;
}

void ChromeUnderline::paint (juce::Graphics& g)
{
    if (blister == nullptr)
        return;
    // Converts from the blister's parent, so the two components need not share one.
    const auto b = getLocalArea (blister->getParentComponent(), blister->getBounds()).toFloat();
    g.setColour (theme.line);
    g.strokePath (linePath (b, (float) getWidth(), metrics.barHeight, metrics.wide),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void ChromeUnderline::componentMovedOrResized (juce::Component&, bool, bool)
{
    repaint();
}

void ChromeUnderline::componentBeingDeleted (juce::Component& c)
{
    if (&c == blister)
        blister = nullptr;
}
} // namespace tarnwick::appkit::chrome
