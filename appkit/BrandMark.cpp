#include "appkit/BrandMark.h"

#include <map>
#include <memory>

namespace tarnwick::appkit::brand
{
// An isometric block: a white top face with a diamond window, a light and a dark side.
const char* const pelloMark = R"svg(<svg xmlns="http://www.w3.org/2000/svg" id="pellomar-logo" viewBox="0 0 200 206">
  <path fill="#fff" fill-rule="evenodd" d="M100 9 L177.9 54 L100 99 L22.1 54 Z M71.9 54 L100 70.2 L128.1 54 L100 37.8 Z"/>
  <path fill="#999" d="M17.7 61.5 L95.7 106.5 L95.7 196.5 L17.7 151.5 Z"/>
  <path fill="#444" d="M104.3 106.5 L182.3 61.5 L182.3 151.5 L104.3 196.5 Z"/>
</svg>)svg";

namespace
{
juce::Colour scaled (juce::Colour c, float k)
{
    auto channel = [k] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (v * k); };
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
    static const std::unique_ptr<juce::Drawable> mark = [] {
        auto xml = juce::parseXML (juce::String::fromUTF8 (pelloMark));
        return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    }();
    return mark.get();
}

std::map<juce::uint32, std::unique_ptr<juce::Drawable>>& tintCache()
{
    static std::map<juce::uint32, std::unique_ptr<juce::Drawable>> cache;
    return cache;
}
} // namespace

juce::Colour markFill (juce::Colour original, juce::Colour tint)
{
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
    if (mark == nullptr || tint == juce::Colours::white)
        return mark;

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
