// What the state guard costs before a restore: a state as the plug-in writes it, and the
// largest texts it reads through (16 MiB of markup, of multi-byte text, of Base64). Prints the
// median thread CPU time of each over several rounds. Not a test.
#include "bench/Measure.h"
#include "guard/StateGuard.h"
#include "tests/support/StateMutator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using solvane::bench::quantile;
using solvane::bench::threadSeconds;
namespace guard = solvane::guard;

// Times `repeats` calls as one stretch and divides, so the cost of reading the clock is spread
// over them, then takes the median so that one disturbed round does not move the result. Both
// counts must be at least 1.
template<typename Fn>
double medianSeconds (int rounds, int repeats, Fn&& fn)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
    {
        const double t0 = threadSeconds();
        for (int i = 0; i < repeats; ++i)
            fn();
        times.push_back ((threadSeconds() - t0) / repeats);
    }
    return quantile (times, 0.5);
}

// Appends whole units only, so no element or multi-byte character is cut; the result falls short
// of `bytes` by less than one unit. The unit must not be empty, or the loop would never end.
std::string fill (const std::string& unit, std::size_t bytes)
{
    std::string s;
    while (s.size() + unit.size() <= bytes)
        s += unit;
    return s;
}
} // namespace

int main()
{
    solvane::bench::pinToOneCore();
    constexpr std::uint32_t kMagic = 0x21324356;
    const auto state = solvane::tests::binaryXml (solvane::tests::validStateXml());
    // The 64 bytes held back leave room for the root element's two tags, 7 bytes in all.
    const auto big = guard::kMaxStateBytes - 64;
    const auto markup = "<r>" + fill ("<p id=\"amount\" value=\"0.25\"/>", big / 2) + "</r>";
    const auto text = "<r>" + fill ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 cloud ", big) + "</r>";
    // Four Base64 characters carry three bytes, so the body is 4/3 as long as the byte count
    // written before the dot.
    const auto base64 = std::to_string (big) + "." + fill ("AbCd+.09", big * 4 / 3);

    volatile int sink = 0;
    const double small = medianSeconds (15, 2000, [&]
                                        { sink = sink + (int) guard::checkBinaryXml (state.data(), state.size(), kMagic); });
    std::printf ("state of %zu bytes: %.2f us\n", state.size(), small * 1e6);
    struct Case
    {
        const char* what;
        // Refers to the strings built above, which outlive the loop, so no megabytes are copied.
        const std::string& s;
        bool isBase64;
    };
    for (const Case& c : { Case { "markup (refused at element 1025)", markup, false }, Case { "multi-byte text", text, false },
                           Case { "Base64", base64, true } })
    {
        const double t = medianSeconds (5, 1, [&]
                                        { sink = sink + (int) (c.isBase64 ? guard::checkBase64 (c.s.data(), c.s.size()) : guard::checkXml (c.s.data(), c.s.size())); });
        std::printf ("%-34s %5.1f MiB: %7.2f ms (%.0f MiB/s)\n", c.what, (double) c.s.size() / (1 << 20), t * 1e3,
                     (double) c.s.size() / (1 << 20) / t);
    }
    return 0;
}
