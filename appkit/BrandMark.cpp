/*
 * Parses the SVG once and hands out shared drawables by tint. For a new tint pelloMarkIn copies
 * the parsed original, recolour walks the copy's tree and markFill chooses each colour, so the
 * original stays as parsed. The tint cache is a static map without a lock, so calls must not
 * overlap on different threads.
 */
#include "appkit/BrandMark.h"

#include <map>
#include <memory>

namespace tarnwick::appkit::brand
{
// An isometric block: a white top face with a diamond window, a light and a dark side.
const char* const pelloMark = R"svg(<svg xmlns="http://www.w3.org/2000/svg" id="pellomar-logo" viewBox="0 0 200 205">
  <path fill="#fff" fill-rule="evenodd" d="M100 7 L177.9 52 L100 97 L22.1 52 Z M68.8 52 L100 70 L131.2 52 L100 34 Z"/>
  <path fill="#999" d="M16 62.5 L93.9 107.5 L93.9 197.5 L16 152.5 Z"/>
  <path fill="#444" d="M106.1 107.5 L184 62.5 L184 152.5 L106.1 197.5 Z"/>
</svg>)svg";

namespace
{
// Rounds each channel and keeps the alpha. The factor must not exceed 1, or a bright channel would
// wrap in the 8-bit cast.
juce::Colour scaled (juce::Colour c, float k)
{
    auto channel = [k] (juce::uint8 v)
    { return (juce::uint8) juce::roundToInt (v * k); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Every shape's fill is mapped once, so a tint that equals one of the original fills cannot
// be caught again by a later replacement.
void recolour (juce::Component& node, juce::Colour tint)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&node))
    {
        auto fill = shape->getFill();
        if (fill.isColour())
            shape->setFill (markFill (fill.colour, tint));
        auto stroke = shape->getStrokeFill();
        if (stroke.isColour())
            shape->setStrokeFill (markFill (stroke.colour, tint));
    }
    for (auto* child : node.getChildren())
        recolour (*child, tint);
}

const juce::Drawable* parsedMark()
{
    // The static is set once even when parsing fails, so a null result is kept and not tried
    // again.
    static const std::unique_ptr<juce::Drawable> mark = []
    {
        auto xml = juce::parseXML (juce::String::fromUTF8 (pelloMark));
        return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    }();
    return mark.get();
}

std::map<juce::uint32, std::unique_ptr<juce::Drawable>>& tintCache()
{
    // Entries are never erased and the map owns the drawables by pointer, so handed-out pointers
    // survive later insertions.
    static std::map<juce::uint32, std::unique_ptr<juce::Drawable>> cache;
    return cache;
}
} // namespace

juce::Colour markFill (juce::Colour original, juce::Colour tint)
{
    // Compares all four channels, so a translucent white is left alone. A tint of (100, 60, 200)
    // turns the light grey into (80, 48, 160) and the dark grey into (45, 27, 90).
    switch (original.getARGB())
    {
        case 0xffffffffu: return tint;
        case 0xff999999u: return scaled (tint, 0.8f);
        case 0xff444444u: return scaled (tint, 0.45f);
        default: return original;
    }
}

const juce::Drawable* pelloMarkIn (juce::Colour tint)
{
    auto* mark = parsedMark();
    // White needs no copy and adds nothing to the cache or its count.
    if (mark == nullptr || tint == juce::Colours::white)
        return mark;

    // Looking up a new tint inserts an empty slot; the null tells that the copy still has to be
    // made.
    auto& entry = tintCache()[tint.getARGB()];
    if (entry == nullptr)
    {
        entry = mark->createCopy();
        recolour (*entry, tint);
    }
    return entry.get();
}

namespace detail
{
std::size_t tintCacheSize()
{
    return tintCache().size();
}
} // namespace detail
} // namespace tarnwick::appkit::brand
