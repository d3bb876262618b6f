#pragma once
// A small picture set in the baked set's names, kinds and "layout.txt" form, made in memory:
// JPEG pictures whose colours differ by tone, amount and billow, so that a climate shows.
#include "editor/SkyPictures.h"

#include <map>
#include <string>

namespace solvane::tests
{
struct PictureSet
{
    std::map<std::string, sky::SkyPictures::Bytes> files;

    // The set with clouds of the given height (layers scaled to it).
    static PictureSet make (int cloudsHeight = 30);

    sky::SkyPictures::FileSource source() const
    {
        return [files = files] (std::string_view name)
        {
            const auto it = files.find (std::string (name));
            return it == files.end() ? sky::SkyPictures::Bytes() : it->second;
        };
    }
    std::shared_ptr<sky::SkyPictures::Load> load() const { return std::make_shared<sky::SkyPictures::Load> (source()); }
};

// A JPEG of the image, at full quality.
sky::SkyPictures::Bytes jpegOf (const juce::Image& image);
} // namespace solvane::tests
