/*
 * Looks up the art compiled into the program by name and checks that wrong names find nothing.
 * File names go through craftFile and bakedFile, where a miss is an empty result; resource names
 * go through getNamedResource, where a miss is a null pointer and a size of 0. hashOf and
 * collidingName make pairs of names with equal hashes, which a lookup by hash alone would confuse.
 * The icon is checked through the fields of its PNG header.
 */
#include "sky/EmbeddedArt.h"
#include "sky/CraftInfo.h"

#include "resources/SkyTestCollisions.h"
#include "resources/SolvaneIcon.h"
#include "resources/SolvaneSkyBaked.h"
#include "resources/SolvaneSkyCraft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace solvane::tests
{
using namespace solvane::sky;

namespace
{
// A base-31 polynomial over the bytes; unsigned arithmetic lets overflow wrap, and bytes above 127
// count as positive.
unsigned int hashOf (const std::string& name)
{
    unsigned int h = 0;
    for (unsigned char c : name)
        h = 31u * h + c;
    return h;
}

// Another name with the same hash: the first two characters (a, b) become (a + 1, b - 31).
std::string collidingName (std::string name)
{
    // The hash stays equal because 31(a + 1) + (b - 31) = 31a + b: "ab" gives 31 * 97 + 98 = 3105
    // and "bC" gives 31 * 98 + 67 = 3105. The name needs at least two characters, the second above
    // 31 so that it does not become a terminator.
    name[0] = (char) (name[0] + 1);
    name[1] = (char) (name[1] - 31);
    return name;
}

std::uint32_t bigEndian32 (const char* p)
{
    // Read as unsigned, since a plain char may be signed and a byte of 0x80 or more would spread
    // its sign into the higher bits.
    const auto* u = reinterpret_cast<const unsigned char*> (p);
    return ((std::uint32_t) u[0] << 24) | ((std::uint32_t) u[1] << 16) | ((std::uint32_t) u[2] << 8) | u[3];
}
} // namespace

TEST (EmbeddedArt, SetsHoldTheirFiles)
{
    EXPECT_EQ (SolvaneSkyCraft::namedResourceListSize, 33);
    EXPECT_EQ (SolvaneSkyBaked::namedResourceListSize, 86);
    EXPECT_EQ (SolvaneIcon::namedResourceListSize, 1);
    for (int i = 0; i < SolvaneSkyCraft::namedResourceListSize; ++i)
    {
        const std::string file = SolvaneSkyCraft::originalFilenames[i];
        std::string name = file;
        // The last dot becomes an underscore, so nozzles.txt has the resource name nozzles_txt.
        name[name.rfind ('.')] = '_';
        EXPECT_EQ (name, SolvaneSkyCraft::namedResourceList[i]);
        int size = -1;
        EXPECT_NE (SolvaneSkyCraft::getNamedResource (name.c_str(), size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
        EXPECT_EQ (craftFile (file).size(), (std::size_t) size) << file;
    }
}

TEST (EmbeddedArt, LookupsTakeExactNamesOnly)
{
    // A size of 0 stands for a file that must not be found in the chosen set.
    const struct
    {
        const char* file;
        bool craft; // looked up in the craft set, else the baked set
        std::size_t size;
    } cases[] = {
        { "nozzles.txt", true, (std::size_t) SolvaneSkyCraft::nozzles_txtSize },
        { "caravan.mesh", true, (std::size_t) SolvaneSkyCraft::caravan_meshSize },
        { "NOZZLES.TXT", true, 0 },
        { "", true, 0 },
        { "layout.txt", true, 0 },
        { "nozzles_txt", true, 0 }, // a resource name is not a file name
        { "nozzles.txt ", true, 0 },
        { "layout.txt", false, (std::size_t) SolvaneSkyBaked::layout_txtSize },
        { "craft_city_v0_l_near.jpg", false, 0 },
        { "nozzles.txt", false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((c.craft ? craftFile (c.file) : bakedFile (c.file)).size(), c.size) << c.file;

    const auto nozzles = craftFile ("nozzles.txt");
    EXPECT_EQ (0, std::memcmp (nozzles.data(), SolvaneSkyCraft::nozzles_txt, nozzles.size()));
}

TEST (EmbeddedArt, GetNamedResourceComparesTheNameAfterTheHash)
{
    for (int i = 0; i < SolvaneSkyCraft::namedResourceListSize; ++i)
    {
        const std::string name = SolvaneSkyCraft::namedResourceList[i];
        const std::string other = collidingName (name);
        ASSERT_EQ (hashOf (other), hashOf (name));
        // Starts nonzero to show that a miss clears the size.
        int size = 123;
        EXPECT_EQ (SolvaneSkyCraft::getNamedResource (other.c_str(), size), nullptr) << other;
        EXPECT_EQ (size, 0);
        EXPECT_EQ (SolvaneSkyCraft::getNamedResourceOriginalFilename (other.c_str()), nullptr);
        EXPECT_STREQ (SolvaneSkyCraft::getNamedResourceOriginalFilename (name.c_str()), SolvaneSkyCraft::originalFilenames[i]);
    }
    int size = 5;
    EXPECT_EQ (SolvaneSkyCraft::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (SolvaneSkyBaked::getNamedResource (collidingName ("layout_txt").c_str(), size), nullptr);
}

TEST (EmbeddedArt, NamesSharingAHashInOneSetEachFindTheirOwnFile)
{
    ASSERT_EQ (hashOf ("ab_txt"), hashOf ("bC_txt"));
    const struct
    {
        const char* name;
        // Null marks a name mixed from the two stored ones, which must not be found.
        const char* text;
    } cases[] = { { "ab_txt", "first\n" }, { "bC_txt", "second file\n" }, { "bb_txt", nullptr }, { "aC_txt", nullptr } };
    for (const auto& c : cases)
    {
        int size = -1;
        const char* data = SkyTestCollisions::getNamedResource (c.name, size);
        if (c.text == nullptr)
        {
            EXPECT_EQ (data, nullptr) << c.name;
            continue;
        }
        ASSERT_NE (data, nullptr) << c.name;
        EXPECT_EQ (std::string (data, (std::size_t) size), c.text);
    }
}

TEST (EmbeddedArt, IconIsA1024PixelPng)
{
    const char* png = SolvaneIcon::SolvanemacOS1024_png;
    // The signature (8 bytes) and the IHDR chunk (4 length, 4 type, 13 data, 4 checksum) take 33
    // bytes, so the reads below stay inside the file.
    ASSERT_GT (SolvaneIcon::SolvanemacOS1024_pngSize, 33);
    EXPECT_EQ (0, std::memcmp (png, "\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ (0, std::memcmp (png + 12, "IHDR", 4));
    EXPECT_EQ (bigEndian32 (png + 16), 1024u);
    EXPECT_EQ (bigEndian32 (png + 20), 1024u);
    int size = 0;
    // Compares addresses: the lookup must return the embedded array itself.
    EXPECT_EQ (SolvaneIcon::getNamedResource ("SolvanemacOS1024_png", size), png);
    EXPECT_EQ (size, SolvaneIcon::SolvanemacOS1024_pngSize);
}
} // namespace solvane::tests
