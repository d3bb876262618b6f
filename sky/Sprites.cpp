/*
 * Turns picture files and a text of engine exits into the renderer's 2-D craft slots. For each
 * picture the loader builds the file names from a table, decodes hull and glow to premultiplied
 * RGBA, picks that picture's exits out of the shared text and hands everything over in one call.
 * Missing or unreadable pictures come back as empty vectors, so one bad file costs only its own
 * slot or glow.
 */
#include "sky/Sprites.h"

#include "sky/CraftFile.h"

#include <webp/decode.h>

#include <cmath>
#include <sstream>

namespace solvane::sky
{
SpriteExits parseNozzles (std::string_view text, std::string_view key, float defaultX, float defaultY)
{
    SpriteExits exits;
    exits.exhaustX = defaultX;
    exits.exhaustY = defaultY;
    const std::string prefix = "nozzle_" + std::string (key) + "_";
    std::size_t from = 0;
    // The last line needs no newline: its end becomes text.size(), which moves from one past the
    // size and stops the loop.
    while (from <= text.size())
    {
        auto end = text.find ('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        const auto line = text.substr (from, end - from);
        from = end + 1;
        // The prefix ends in an underscore, so a key that merely begins with this one does not
        // match.
        if (line.substr (0, prefix.size()) != prefix)
            continue;
        std::istringstream words { std::string (line) };
        std::string name;
        words >> name;
        // The five numbers are x, y and radius, then the exhaust direction in thousandths: -1000 0
        // gives (-1, 0).
        float v[5] = {};
        int read = 0;
        for (std::string w; read < 5 && words >> w; ++read)
        {
            // A word that is no finite number ends the reading early, and the count below then
            // drops the whole line. Words after the fifth are ignored.
            const auto n = craftfile::readNumber (w);
            if (! n || ! std::isfinite (*n))
                break;
            v[read] = *n;
        }
        if (read < 5)
            continue;
        // A direction of (about) zero has no way to point the flames: the one before it stands.
        if (std::hypot (v[3], v[4]) >= 1.0f)
        {
            exits.exhaustX = v[3] / 1000.0f;
            exits.exhaustY = v[4] / 1000.0f;
        }
        bool twin = false;
        // After an exit at (10, 20) with radius 3, one at (11, 21) with radius 3.005 is a twin and
        // is not added. Its direction has already been taken above.
        for (const auto& n : exits.nozzles)
            twin = twin || (std::abs (n.x - v[0]) <= 1.5f && std::abs (n.y - v[1]) <= 1.5f && std::abs (n.radius - v[2]) < 0.01f);
        if (! twin)
            exits.nozzles.push_back ({ v[0], v[1], v[2] });
    }
    return exits;
}

std::vector<std::uint8_t> decodePremultiplied (const std::vector<std::uint8_t>& file, int& width, int& height)
{
    width = height = 0;
    if (file.empty())
        return {};
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA (file.data(), file.size(), &w, &h);
    // WebPDecodeRGBA allocates the buffer and leaves freeing it to the caller. WebPFree accepts
    // null, so one path serves both kinds of failure, with width and height still 0.
    if (rgba == nullptr || w <= 0 || h <= 0)
    {
        WebPFree (rgba);
        return {};
    }
    std::vector<std::uint8_t> out (rgba, rgba + static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4);
    WebPFree (rgba);
    // Adding 127 rounds the division to the nearest value: colour 200 at alpha 128 becomes 25727 /
    // 255 = 100. Alpha itself is left unchanged.
    for (std::size_t i = 0; i < out.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            out[i + c] = static_cast<std::uint8_t> ((out[i + c] * out[i + 3] + 127) / 255);
    width = w;
    height = h;
    return out;
}

void loadSprites (SkyGl& sky, const FileSource& files)
{
    if (! files)
        return;
    struct Row
    {
        int craft;
        const char* base;
        const char* skin;
        const char* words[2][2]; // variant, direction (left, right); null = none
    };
    static const Row kRows[] = {
        { 4, "kv31", "black", { { "l", "r" }, { nullptr, nullptr } } },
        { 5, "kv207", "black", { { "l", "r" }, { nullptr, nullptr } } },
        { 6, "kv100", "alu", { { "l", "r" }, { "pl", "pr" } } },
    };
    const auto nozzleBytes = files ("nozzles.txt");
    const std::string text (nozzleBytes.begin(), nozzleBytes.end());
    for (const auto& row : kRows)
        for (int variant = 0; variant < 2; ++variant)
            for (int direction = 0; direction < 2; ++direction)
            {
                const char* dir = row.words[variant][direction];
                if (dir == nullptr)
                    continue;
                // The skin is part of the hull's name only. Craft 6, variant 1, left reads
                // "kv100_alu_pl_400.webp" and "kv100_pl_400_glow.webp", and its exit lines start
                // with "nozzle_kv100_pl_400_".
                const std::string key = std::string (row.base) + "_" + dir + "_400";
                int w = 0, h = 0, gw = 0, gh = 0;
                const auto hull = decodePremultiplied (files (std::string (row.base) + "_" + row.skin + "_" + dir + "_400.webp"), w, h);
                const auto glow = decodePremultiplied (files (key + "_glow.webp"), gw, gh);
                const bool right = direction == 1;
                // Without a direction in the text, the exhaust points against the picture's own:
                // -1 for right, 1 for left.
                const auto exits = parseNozzles (text, key, right ? -1.0f : 1.0f, 0.0f);
                if (hull.empty())
                    continue;
                // One width and height describe both pictures, so a glow of another size is left
                // out and the hull is shown without it.
                const bool glowFits = ! glow.empty() && gw == w && gh == h;
                sky.setSprite (row.craft, variant, right, hull, glowFits ? &glow : nullptr, w, h, exits.nozzles,
                               exits.exhaustX, exits.exhaustY);
            }
}
} // namespace solvane::sky
