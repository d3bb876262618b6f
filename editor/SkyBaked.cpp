// The picture sky's decoded set: "layout.txt", the stacked JPEG pictures and the process-wide
// sharing of one decoded set, decoded on a worker thread.
#include "editor/SkyPictures.h"

#include "sky/EmbeddedArt.h"

#include <charconv>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <string>

namespace solvane::sky
{
namespace
{
using Baked = SkyPictures::Baked;
using Bytes = SkyPictures::Bytes;

// Splits at every single space, so two spaces in a row give an empty token and shift the ones
// after it. The views point into the line's own storage and must not outlive it.
std::vector<std::string_view> tokensOf (std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= line.size())
    {
        // A missing space counts as the line's end; start then passes the size and ends the loop.
        const auto end = std::min (line.find (' ', start), line.size());
        tokens.push_back (line.substr (start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Numbers in the C locale's form, whatever the process's locale is.
bool numberOf (std::string_view t, float& out)
{
    const auto r = std::from_chars (t.data(), t.data() + t.size(), out);
    // The end check rejects tokens with trailing text such as "12px", and isfinite rejects "inf"
    // and "nan", which from_chars accepts for floats.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite (out);
}

bool numberOf (std::string_view t, int& out)
{
    const auto r = std::from_chars (t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

template<typename... T>
bool numbersOf (const std::vector<std::string_view>& tokens, size_t first, T&... out)
{
    size_t i = first;
    // The fold reads from left to right and stops at the first bad token, when earlier outputs are
    // already written; callers therefore read into locals. There is no bounds check, so the caller
    // must have checked the token count.
    return (numberOf (tokens[i++], out) && ...);
}

juce::Image decoded (const Bytes& bytes)
{
    // An empty file gives an invalid image, just as one that fails to decode does.
    if (bytes.empty())
        return {};
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}

// (blue, green, red, alpha) pixels of the picture's upper `h` rows; the alpha is the red of
// the pixel `alphaRows` rows further down, or 0 when `alphaRows` is 0.
Bytes pixelsOf (const juce::Image& picture, int h, int alphaRows)
{
    const int w = picture.getWidth();
    // The picture must have at least h + alphaRows rows. Halving an odd height keeps to that: 101
    // rows give 50 of colour, 50 of alpha and one unused.
    Bytes out ((size_t) w * (size_t) h * 4);
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    const bool rgb = picture.getFormat() == juce::Image::RGB;
    const auto colourAt = [&] (int x, int y)
    {
        if (rgb)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (data.getPixelPointer (x, y));
            return juce::Colour (p->getRed(), p->getGreen(), p->getBlue());
        }
        return data.getPixelColour (x, y);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = colourAt (x, y);
            auto* p = out.data() + ((size_t) y * (size_t) w + (size_t) x) * 4;
            p[0] = c.getBlue();
            p[1] = c.getGreen();
            p[2] = c.getRed();
            p[3] = alphaRows > 0 ? colourAt (x, y + alphaRows).getRed() : 0;
        }
    return out;
}

// A stacked picture: colour in the upper half, alpha in the lower half's red.
Bytes unpacked (const juce::Image& picture) { return pixelsOf (picture, picture.getHeight() / 2, picture.getHeight() / 2); }

// A plain colour picture as (blue, green, red, 0) pixels.
Bytes lightOf (const juce::Image& picture) { return pixelsOf (picture, picture.getHeight(), 0); }

// An ARGB image from unpacked (premultiplied) pixels.
juce::Image imageOf (const Bytes& pixels, int w, int h)
{
    // The image is not cleared, because the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* row = data.getLinePointer (y);
        for (int x = 0; x < w; ++x)
        {
            const auto* p = pixels.data() + ((size_t) y * (size_t) w + (size_t) x) * 4;
            auto* d = row + x * data.pixelStride;
            // The bytes are copied raw, since they count as premultiplied already; going through
            // juce::Colour would multiply by alpha again. The index constants follow the
            // platform's channel order.
            d[juce::PixelARGB::indexB] = p[0];
            d[juce::PixelARGB::indexG] = p[1];
            d[juce::PixelARGB::indexR] = p[2];
            d[juce::PixelARGB::indexA] = p[3];
        }
    }
    return image;
}

// Token 1 names the picture and tokens 2 to 11 are the ten numbers, which is why the caller asks
// for at least twelve tokens. A line that fails any check leaves the set untouched.
void readCraft (Baked& set, const std::vector<std::string_view>& t, const SkyPictures::FileSource& files)
{
    int craft = 0, variant = 0, side = 0, far = 0, width = 0, height = 0;
    Baked::Sprite sprite;
    if (! numbersOf (t, 2, craft, variant, side, far, width, height, sprite.anchorX, sprite.anchorY, sprite.reach,
                     sprite.angle))
        return;
    // Checked before craft is used as an index into available.
    if (craft < 0 || craft >= kCraftCount)
        return;
    // The sprite keeps the compressed file. It is decoded below only to prove that it can be, and
    // image() decodes it anew on each call.
    sprite.picture = files (std::string (t[1]) + ".jpg");
    if (! sprite.image().isValid())
        return;
    sprite.reach = std::max (1.0f, sprite.reach);
    // A later line with the same craft, variant, side and far flags replaces the earlier sprite.
    set.sprites[Baked::spriteKey (craft, variant, side != 0, far != 0)] = std::move (sprite);
    set.available[(size_t) craft] = true;
}

} // namespace

juce::Image Baked::groundPicture() const { return decoded (groundFile); }

juce::Image Baked::Sprite::image() const
{
    const auto stacked = decoded (picture);
    if (! stacked.isValid() || stacked.getHeight() < 2)
        return {};
    return imageOf (unpacked (stacked), stacked.getWidth(), stacked.getHeight() / 2);
}

namespace
{
// Applies the layout line by line. Unknown keys, short lines and bad numbers are skipped and leave
// the earlier values standing, and a repeated key overwrites. On cancel it returns with the set
// partly filled; readLayers() then makes sure that ok is false.
void parseLayout (Baked& set, std::string_view text, const SkyPictures::FileSource& files,
                  const std::atomic<bool>* cancel)
{
    static constexpr const char* kLayerNames[] { "veils", "towers", "bank" };
    while (! text.empty())
    {
        if (cancel != nullptr && cancel->load())
            return;
        const auto end = std::min (text.find ('\n'), text.size());
        auto line = text.substr (0, end);
        // The limit matters for a last line without a newline, where end + 1 would pass the end of
        // the text.
        text.remove_prefix (std::min (end + 1, text.size()));
        // Without this, a file with CRLF line ends would fail numberOf() on the last number of
        // each line.
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.empty() || line[0] == '#')
            continue;
        const auto t = tokensOf (line);
        if (t.size() < 2)
            continue;
        const auto key = t[0];
        if (key == "planet" && t.size() >= 5)
        {
            float cx = 0.0f, cy = 0.0f;
            if (numbersOf (t, 3, cx, cy))
                set.planetCentre = { cx, cy };
        }
        else if (key == "clouds")
        {
            int h = 0;
            if (numberOf (t[1], h))
                set.cloudsHeight = h < 2 ? 1 : h;
        }
        else if (key == "tones" && t.size() >= 4)
        {
            std::array<float, 3> v {};
            if (numbersOf (t, 1, v[0], v[1], v[2]))
                set.tones = v;
        }
        else if (key == "amounts" && t.size() >= 4)
        {
            std::array<float, 3> v {};
            if (numbersOf (t, 1, v[0], v[1], v[2]))
                set.amounts = v;
        }
        else if (key == "layer" && t.size() >= 5)
        {
            int top = 0, bottom = 0, width = 0;
            if (! numbersOf (t, 2, top, bottom, width))
                continue;
            // A name that matches none of the three changes nothing.
            for (size_t i = 0; i < 3; ++i)
                if (t[1] == kLayerNames[i])
                {
                    auto& layer = set.layers[i];
                    layer.top = top;
                    layer.bottom = bottom;
                    layer.width = width;
                }
        }
        else if (key == "craft" && t.size() >= 12)
            readCraft (set, t, files);
    }
}

// The stacked file is twice the layer's height: a layer from row 100 to row 300 needs a picture
// 400 high.
bool layerPictureFits (const juce::Image& picture, const Baked::Layer& layer)
{
    return picture.isValid() && picture.getWidth() == layer.width && picture.getHeight() == 2 * (layer.bottom - layer.top);
}

Bytes lightPicture (const SkyPictures::FileSource& files, const std::string& name, const Baked::Layer& layer)
{
    const auto picture = decoded (files (name));
    // A missing or wrongly sized light picture yields empty pixels and does not fail the set,
    // unlike a variant.
    if (! picture.isValid() || picture.getWidth() != layer.width || picture.getHeight() != layer.bottom - layer.top)
        return {};
    return lightOf (picture);
}

// The first (blue) byte of each 4-byte pixel.
Bytes blueOf (const Bytes& pixels)
{
    Bytes out (pixels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pixels[i * 4];
    return out;
}

// Alpha is ignored. An empty buffer counts as grey, so a missing sun picture ends up as an empty
// sun with sunGrey set.
bool isGrey (const Bytes& pixels)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2])
            return false;
    return true;
}

// A layer variant's pixels from its stacked file; empty when it does not decode.
Bytes variantOf (const Bytes& file)
{
    // Only the decoding is checked here; readLayers() has already compared the file's size with
    // its layer.
    const auto picture = decoded (file);
    if (! picture.isValid() || picture.getHeight() < 2)
        return {};
    return unpacked (picture);
}

// Reads every layer's variants (each decoded once to check that it fits; the decoded pixels are
// handed to the set's variants, which keep them until the first claim) and its light pictures.
void readLayers (Baked& set, const SkyPictures::FileSource& files, const std::atomic<bool>* cancel)
{
    static constexpr const char* kLayerNames[] { "veils", "towers", "bank" };
    set.layers[1].amountCount = 3;
    std::vector<Bytes> variantFiles;
    std::vector<LayerVariants::Pixels> variantPixels;
    for (size_t i = 0; i < 3 && set.ok; ++i)
    {
        auto& layer = set.layers[i];
        const std::string name = kLayerNames[i];
        // Variants of all layers share one flat list, ordered by a, then t, then b. In the towers
        // layer, a 1, t 2, b 0 sits at firstVariant + 9 + 6 + 0.
        layer.firstVariant = (int) variantFiles.size();
        for (int a = 0; a < layer.amountCount && set.ok; ++a)
            for (int t = 0; t < 3 && set.ok; ++t)
                for (int b = 0; b < 3 && set.ok; ++b)
                {
                    if (cancel != nullptr && cancel->load())
                    {
                        // Clearing ok keeps an interrupted set from passing as complete.
                        set.ok = false;
                        return;
                    }
                    // Layers with several amounts carry an extra part in the name, as in
                    // "towers_a1_t2_b0.jpg"; the others go straight to "_t".
                    const auto file = name + (layer.amountCount > 1 ? "_a" + std::to_string (a) : std::string())
                                      + "_t" + std::to_string (t) + "_b" + std::to_string (b) + ".jpg";
                    auto bytes = files (file);
                    const auto picture = decoded (bytes);
                    // The first test refuses a layer without rows, and one failure ends the
                    // reading of all layers.
                    set.ok = layer.bottom > layer.top && layerPictureFits (picture, layer);
                    if (set.ok)
                    {
                        // Pixels and file are pushed together, so the same index means the same
                        // variant in both lists.
                        variantPixels.push_back (std::make_shared<const Bytes> (unpacked (picture)));
                        variantFiles.push_back (std::move (bytes));
                        ++layer.variantCount;
                    }
                }
        if (! set.ok)
            return;
        // The glows are kept as one byte per pixel, a quarter of the decoded size.
        layer.glowA = blueOf (lightPicture (files, name + "_glowA.jpg", layer));
        layer.glowB = blueOf (lightPicture (files, name + "_glowB.jpg", layer));
        layer.sun = lightPicture (files, name + "_sun.jpg", layer);
        layer.sunGrey = isGrey (layer.sun);
        // A grey sun shrinks to one byte per pixel, so sunGrey must be consulted before sun is
        // indexed.
        if (layer.sunGrey)
            layer.sun = blueOf (layer.sun);
    }
    set.variants = std::make_shared<LayerVariants> (std::move (variantFiles), variantOf, std::move (variantPixels));
}
} // namespace

std::shared_ptr<const Baked> Baked::build (const FileSource& files, const std::atomic<bool>* cancel)
{
    auto set = std::make_shared<Baked>();
    set->layers[1].amountCount = 3;
    const auto layout = files ("layout.txt");
    // The layout comes first because readLayers() checks each picture against the sizes read here.
    parseLayout (*set, { reinterpret_cast<const char*> (layout.data()), layout.size() }, files, cancel);

    // Only the file and its dimensions are kept; groundPicture() decodes it again when asked.
    set->groundFile = files ("ground.jpg");
    if (const auto ground = decoded (set->groundFile); ground.isValid())
    {
        set->groundWidth = ground.getWidth();
        set->groundHeight = ground.getHeight();
    }
    set->dawnPicture = decoded (files ("dawn.jpg"));
    if (set->dawnPicture.isValid())
    {
        set->dawnLight = lightOf (set->dawnPicture);
        set->dawnWidth = set->dawnPicture.getWidth();
        set->dawnHeight = set->dawnPicture.getHeight();
    }
    const auto planet = decoded (files ("planet.jpg"));
    if (planet.isValid() && planet.getHeight() >= 2)
        set->planet = imageOf (unpacked (planet), planet.getWidth(), planet.getHeight() / 2);

    // Must be settled before readLayers(), whose loops run only while ok is true and which can
    // clear it but never restores it.
    set->ok = set->groundHeight > 0 && set->planet.isValid() && set->dawnPicture.isValid();
    readLayers (*set, files, cancel);
#if defined(__GLIBC__)
    // The decoding's many large temporaries leave free pages in this thread's heap, which the
    // C library keeps resident until asked to give them back.
    malloc_trim (0);
#endif
    return set;
}

//==============================================================================
SkyPictures::Load::Load (FileSource files)
{
    // The thread uses this object's members, so the Load must stay in place until the thread is
    // joined.
    worker = std::thread ([this, files = std::move (files)]
                          {
                              result = Baked::build (files, &cancel);
                              // The release store comes after result is written, so a thread that
                              // sees true through an acquire load can also read the result.
                              finished.store (true, std::memory_order_release); });
}

SkyPictures::Load::Load (std::shared_ptr<const Baked> set)
    : result (std::move (set))
{
    // A ready set needs no thread, so it counts as finished from the start.
    finished.store (true, std::memory_order_release);
}

SkyPictures::Load::~Load()
{
    // Set before the join, so the worker can stop at its next check instead of decoding the whole
    // set. A std::thread destroyed while still joinable would terminate the process.
    cancel = true;
    if (worker.joinable())
        worker.join();
}

std::shared_ptr<const SkyPictures::Baked> SkyPictures::Load::wait()
{
    // After the first join the thread is no longer joinable, and later calls return the result at
    // once.
    if (worker.joinable())
        worker.join();
    return result;
}

std::shared_ptr<SkyPictures::Load> SkyPictures::Baked::shared()
{
    static std::mutex mutex;
    // Being weak, this does not keep the pictures alive: once the last user lets go they are
    // freed, and the next call starts a new load. The lock stops two simultaneous first callers
    // from starting one each.
    static std::weak_ptr<Load> held;
    const std::lock_guard<std::mutex> lock (mutex);
    if (auto load = held.lock())
        return load;
    auto load = std::make_shared<Load> (FileSource ([] (std::string_view name)
                                                    { return bakedFile (name); }));
    held = load;
    return load;
}
} // namespace solvane::sky
