// The baked set the picture sky reads: names, sizes and the seamless wrap of the layers.
#include "resources/SolvaneSkyBaked.h"
#include "resources/SolvaneSkyStill.h"
#include "sky/EmbeddedArt.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <webp/decode.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
// A decoded JPEG, packed three bytes to the pixel with no padding between rows. Width 0 stands for
// a picture that could not be decoded.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows from the top
    // There is no range check, so callers must stay inside the picture. In a picture 10 wide, at
    // (2, 1, 1) reads byte (10 + 2) * 3 + 1 = 37.
    int at (int x, int y, int c) const { return rgb[static_cast<std::size_t> ((y * width + x) * 3 + c)]; }
};

struct JpegError
{
    // This has to stay the first member: the error handler gets a pointer to it and casts that
    // back to the whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Gives back an empty Picture for no bytes and for any error libjpeg raises. The bytes are read in
// place, so the vector must live until the call returns.
Picture decode (const std::vector<std::uint8_t>& file)
{
    Picture p;
    if (file.empty())
        return p;
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error (&error.base);
    // libjpeg's own error_exit ends the process, and a replacement must not return to the library.
    // Jumping back to the setjmp below turns the error into an empty result.
    error.base.error_exit = [] (j_common_ptr c)
    { std::longjmp (reinterpret_cast<JpegError*> (c->err)->jump, 1); };
    // The jump point is set before the first libjpeg call that can fail. A non-zero value means
    // the handler jumped here. Since info starts zeroed, the destroy call can run however early
    // the error came.
    if (setjmp (error.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        // A fresh Picture and not p, which may already hold a width when the error comes late in
        // the file.
        return {};
    }
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, file.data(), static_cast<unsigned long> (file.size()));
    jpeg_read_header (&info, TRUE);
    // The output colour space must be set after the header is read, which fills in the defaults,
    // and before decompression starts, which fixes it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    p.width = static_cast<int> (info.output_width);
    p.height = static_cast<int> (info.output_height);
    // The output size is settled only by jpeg_start_decompress, so the buffer cannot be sized
    // earlier.
    p.rgb.resize (static_cast<std::size_t> (p.width) * static_cast<std::size_t> (p.height) * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = &p.rgb[static_cast<std::size_t> (info.output_scanline) * static_cast<std::size_t> (p.width) * 3];
        // Each call moves output_scanline on by the rows it read, and that is what ends the loop.
        jpeg_read_scanlines (&info, &row, 1);
    }
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return p;
}

// Splits layout.txt into words, line by line. Blank lines, lines of a single word and lines
// starting with # are dropped, so callers may read w[0] and w[1] unchecked.
std::vector<std::vector<std::string>> layoutLines()
{
    const auto bytes = bakedFile ("layout.txt");
    std::istringstream text (std::string (bytes.begin(), bytes.end()));
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline (text, line);)
    {
        std::istringstream words (line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back (word);
        if (w.size() >= 2 && w[0][0] != '#')
            lines.push_back (w);
    }
    return lines;
}

struct Layer
{
    std::string name;
    // Rows top to bottom give the layer's height. With more than one amount, the amount's number
    // becomes part of the file name.
    int top, bottom, width, amounts;
};

// The heights follow as 195, 234 and 94 rows, so the layer pictures, which hold two halves, are
// 390, 468 and 188 tall.
const Layer kLayers[] = { { "veils", 0, 195, 1182, 1 }, { "towers", 66, 300, 1174, 3 }, { "bank", 206, 300, 1134, 1 } };

// Three t times three b make nine names for each amount: veils_t0_b0.jpg and so on for one amount,
// towers_a0_t0_b0.jpg and so on, 27 in all, for three.
std::vector<std::string> picturesOf (const Layer& l)
{
    std::vector<std::string> names;
    for (int a = 0; a < l.amounts; ++a)
        for (int t = 0; t < 3; ++t)
            for (int b = 0; b < 3; ++b)
                names.push_back (l.name + (l.amounts > 1 ? "_a" + std::to_string (a) : "") + "_t" + std::to_string (t) + "_b"
                                 + std::to_string (b) + ".jpg");
    return names;
}

// The mean difference, over rows and channels, between column a and column b.
double columnGap (const Picture& p, int a, int b)
{
    double sum = 0.0;
    for (int y = 0; y < p.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs (p.at (a, y, c) - p.at (b, y, c));
    return sum / (3.0 * p.height);
}
} // namespace

TEST (BakedSet, LayoutNamesEveryPictureAtItsSize)
{
    // The sum of what this test walks through: layout.txt, 30 craft pictures, 3 fixed ones, 45
    // layer pictures and 7 lights. A file added to the set changes this number too.
    EXPECT_EQ (SolvaneSkyBaked::namedResourceListSize, 86);
    const auto lines = layoutLines();
    std::map<std::string, std::vector<std::string>> first;
    int crafts = 0;
    for (const auto& w : lines)
    {
        // emplace keeps the first line of each name, which is enough for the names checked after
        // the loop.
        first.emplace (w[0], w);
        if (w[0] != "craft")
            continue;
        ++crafts;
        // Stops the test before the words up to w[10] are read from a line that is too short.
        ASSERT_GE (w.size(), 12u);
        const auto pic = decode (bakedFile (w[1] + ".jpg"));
        EXPECT_EQ (pic.width, std::stoi (w[6])) << w[1];
        // JPEG has no alpha channel, so the picture stacks two halves of the height the layout
        // gives.
        EXPECT_EQ (pic.height, 2 * std::stoi (w[7])) << w[1] << ": colour over alpha";
        EXPECT_GE (std::stof (w[10]), 1.0f);
    }
    EXPECT_EQ (crafts, 30);
    // A missing name makes operator[] insert an empty vector. at (1) then throws and fails the
    // test instead of reading past the end.
    EXPECT_EQ (first["clouds"].at (1), "300");
    EXPECT_EQ (first["tones"], (std::vector<std::string> { "tones", "0", "0.687", "1" }));
    EXPECT_EQ (first["amounts"], (std::vector<std::string> { "amounts", "0.15", "0.6", "1" }));
    EXPECT_EQ (first["planet"], (std::vector<std::string> { "planet", "753", "398", "376.24", "198.8" }));

    struct Fixed
    {
        const char* file;
        int width, height;
    };
    // The planet's 796 rows are twice the 398 of its layout line, again two stacked halves.
    const Fixed fixed[] = { { "ground.jpg", 3648, 1140 }, { "dawn.jpg", 570, 285 }, { "planet.jpg", 753, 796 } };
    for (const auto& f : fixed)
    {
        const auto pic = decode (bakedFile (f.file));
        EXPECT_EQ (pic.width, f.width) << f.file;
        EXPECT_EQ (pic.height, f.height) << f.file;
    }
    for (const auto& l : kLayers)
    {
        for (const auto& name : picturesOf (l))
        {
            const auto pic = decode (bakedFile (name));
            EXPECT_EQ (pic.width, l.width) << name;
            EXPECT_EQ (pic.height, 2 * (l.bottom - l.top)) << name;
        }
        for (const char* light : { "_glowA.jpg", "_glowB.jpg", "_sun.jpg" })
        {
            const auto bytes = bakedFile (l.name + light);
            // The veils have only the first of the three lights. The other two must be absent from
            // the set, which shows as empty bytes.
            if (l.name == "veils" && std::string (light) != "_glowA.jpg")
            {
                EXPECT_TRUE (bytes.empty());
                continue;
            }
            const auto pic = decode (bytes);
            EXPECT_EQ (pic.width, l.width) << l.name << light;
            // A light is a single picture without a second half, so the height is not doubled.
            EXPECT_EQ (pic.height, l.bottom - l.top) << l.name << light;
        }
    }
}

TEST (BakedSet, LayersWrapSeamlesslyAtTheirWidths)
{
    for (const auto& l : kLayers)
        for (const auto& name : picturesOf (l))
        {
            const auto pic = decode (bakedFile (name));
            // A failed decode has width 0 and stops here, before any column is read from an empty
            // buffer.
            ASSERT_EQ (pic.width, l.width) << name;
            // The step from the last column back to the first is no larger than the steps
            // between neighbouring columns inside the picture.
            double inside = 0.0;
            for (int x = 0; x + 1 < pic.width; ++x)
                inside += columnGap (pic, x, x + 1);
            // A picture of n columns has n - 1 neighbouring pairs.
            inside /= pic.width - 1;
            const double seam = columnGap (pic, pic.width - 1, 0);
            // With a mean step of 2.0 inside, the seam may reach 6.0. The added 1.0 leaves room in
            // nearly flat pictures, where the mean step is close to zero.
            EXPECT_LE (seam, 2.5 * inside + 1.0) << name << ": the wrap shows a seam";
            // A cut anywhere else would show: the measure sees a seam where there is one.
            if (l.name == "veils")
                continue;
            double far = 0.0;
            int cuts = 0;
            // Compares every 16th column with the one a third of the width further on, wrapping at
            // the edge. For the bank, 1134 wide, that is 71 cuts, the last between columns 1120
            // and 364.
            for (int x = 0; x < pic.width; x += 16, ++cuts)
                far += columnGap (pic, x, (x + pic.width / 3) % pic.width);
            EXPECT_GT (far / cuts, 2.0 * seam + 1.0) << name;
        }
}

TEST (BakedSet, StillPicture)
{
    int w = 0, h = 0;
    // Reads the size from the header without decoding the picture.
    ASSERT_TRUE (WebPGetInfo (reinterpret_cast<const std::uint8_t*> (SolvaneSkyStill::still_webp),
                              static_cast<std::size_t> (SolvaneSkyStill::still_webpSize), &w, &h));
    EXPECT_EQ (w, 1600);
    EXPECT_EQ (h, 900);
}

TEST (BakedSet, BrokenJpegIsNoPicture)
{
    // The bytes open like a JPEG but end before any image, so libjpeg raises an error and decode
    // comes back through the jump.
    EXPECT_EQ (decode ({ 0xFF, 0xD8, 0xFF }).width, 0);
    EXPECT_EQ (decode (bakedFile ("craft_city_v0_l_near.jpg")).width, 0);
}
} // namespace solvane::tests
