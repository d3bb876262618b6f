// What a golden case hashes, kept in full so that a changed hash can be traced to the first
// value that differs. A case that passes leaves its values in a reference folder (once per
// build); a later failing run of the same case compares against them. Without a reference
// (a fresh build that fails at once) only the hash is known.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace solvane::tests
{

// The values of one case in the order they are hashed: the readings of each call, then the
// output samples, left and right interleaved.
struct GoldenRecording
{
    std::vector<float> values;
    std::vector<const char*> readingNames; // the readings of one call, in order
    std::vector<int> callStarts;           // the first sample of each call

    void add (float v) { values.push_back (v); }
    void startCall (int firstSample) { callStarts.push_back (firstSample); }

    // FNV-1a over the values' bytes, low byte first.
    static uint64_t hashOf (const std::vector<float>& v)
    {
        uint64_t h = 14695981039346656037ull;
        for (float x : v)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            for (int b = 0; b < 4; ++b)
                h = (h ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
        }
        return h;
    }
    uint64_t hash() const { return hashOf (values); }
};

inline std::string hexOf (uint64_t h)
{
    char text[24];
    std::snprintf (text, sizeof text, "0x%016llx", static_cast<unsigned long long> (h));
    return text;
}

// Where `got` first differs from `expected` (the same case's reference values), in words:
// the first output sample and the first reading that differ. Empty when none does.
inline std::string firstDifference (const std::vector<float>& expected, const GoldenRecording& got, double rate)
{
    if (expected.size() != got.values.size())
        return "the case now hashes " + std::to_string (got.values.size()) + " values instead of "
               + std::to_string (expected.size());
    const size_t perCall = got.readingNames.size();
    const size_t readings = got.callStarts.size() * perCall;
    auto differs = [&] (size_t i)
    { return std::memcmp (&expected[i], &got.values[i], sizeof (float)) != 0; };
    auto value = [] (float v)
    {
        std::ostringstream s;
        s.precision (9);
        s << v;
        return s.str();
    };

    std::ostringstream out;
    for (size_t i = readings; i < got.values.size(); ++i)
        if (differs (i))
        {
            const size_t sample = (i - readings) / 2;
            out << "first differing output sample " << sample << " (" << static_cast<double> (sample) / rate << " s), "
                << ((i - readings) % 2 == 0 ? "left" : "right") << ": " << value (got.values[i]) << ", was "
                << value (expected[i]);
            break;
        }
    for (size_t i = 0; i < readings; ++i)
        if (differs (i))
        {
            const size_t call = i / perCall;
            out << (out.tellp() > 0 ? "; " : "") << "first differing reading: the " << got.readingNames[i % perCall]
                << " of call " << call << " (from sample " << got.callStarts[call] << "): " << value (got.values[i])
                << ", was " << value (expected[i]);
            break;
        }
    return out.str();
}

// The folder of reference values: SOLVANE_GOLDEN_DIR, else the build's own.
inline std::filesystem::path goldenFolder()
{
    if (const char* dir = std::getenv ("SOLVANE_GOLDEN_DIR"))
        return dir;
#ifdef SOLVANE_GOLDEN_BUILD_DIR
    return SOLVANE_GOLDEN_BUILD_DIR;
#else
    return std::filesystem::temp_directory_path() / "solvane-golden";
#endif
}

inline std::filesystem::path referenceFile (const std::string& caseName, uint64_t hash)
{
    std::string stem;
    for (char c : caseName)
        stem += std::isalnum (static_cast<unsigned char> (c)) ? c : '-';
    return goldenFolder() / (stem + "-" + hexOf (hash) + ".f32");
}

// Keeps the values of a case that passed, unless they are kept already.
inline void keepReference (const std::string& caseName, const GoldenRecording& r)
{
    const std::filesystem::path file = referenceFile (caseName, r.hash());
    std::error_code error;
    if (std::filesystem::exists (file, error))
        return;
    std::filesystem::create_directories (file.parent_path(), error);
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out (part, std::ios::binary);
        out.write (reinterpret_cast<const char*> (r.values.data()),
                   static_cast<std::streamsize> (r.values.size() * sizeof (float)));
        if (! out)
            return;
    }
    std::filesystem::rename (part, file, error);
}

// The kept values of a case whose hash was `hash`, if a passing run left them (and they
// still hash to it); empty otherwise.
inline std::vector<float> keptReference (const std::string& caseName, uint64_t hash)
{
    std::ifstream in (referenceFile (caseName, hash), std::ios::binary | std::ios::ate);
    if (! in)
        return {};
    std::vector<float> v (static_cast<size_t> (in.tellg()) / sizeof (float));
    in.seekg (0);
    in.read (reinterpret_cast<char*> (v.data()), static_cast<std::streamsize> (v.size() * sizeof (float)));
    if (! in || GoldenRecording::hashOf (v) != hash)
        return {};
    return v;
}

// Checks a case's hash; on a mismatch the message names the case and, where a reference is
// kept, the first sample and reading that differ.
inline void checkGolden (const std::string& caseName, const GoldenRecording& got, uint64_t expected, double rate)
{
    const uint64_t h = got.hash();
    if (h == expected)
    {
        keepReference (caseName, got);
        return;
    }
    const std::vector<float> reference = keptReference (caseName, expected);
    const std::string where = reference.empty()
                                  ? "no reference values kept in " + goldenFolder().string()
                                        + " (a passing run of this build keeps them; run the test once on a revision that passes to name the first differing sample)"
                                  : firstDifference (reference, got, rate);
    ADD_FAILURE() << caseName << ": hash " << hexOf (h) << "ull, expected " << hexOf (expected) << "; " << where;
}

} // namespace solvane::tests
