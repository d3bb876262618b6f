#pragma once
// A product's constant identity as the maker's kit sees it: names shown to users, its page
// on the maker's web site, the key and name of the update check, and an accent colour.
// It holds views of constant texts only and is copied by value.
#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace tarnwick::appkit
{
struct ProductCard
{
    std::string_view brand;
    std::string_view name;
    std::string_view key;
    std::string_view page;       // product page, an https:// URL on the maker's site
    std::string_view updateKey;  // product key for the update site
    std::string_view updateName; // the update checker's thread name and User-Agent
    std::string_view extra;      // nothing reads it
    juce::Colour accent;
};
} // namespace tarnwick::appkit
