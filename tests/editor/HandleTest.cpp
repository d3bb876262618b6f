/*
 * Checks how a Handle turns nested begin and end calls into one gesture for the host, with the
 * hook called around it. Each test drives a Handle on a fresh parameter and compares the
 * Recorder's whole log, so a missing, doubled or misplaced call fails. Parameter, Recorder and
 * Handle are declared in that order because the Handle's destructor may still report to the other
 * two.
 */
#include "Fixtures.h"

namespace solvane::tests
{
using solvane::params::Handle;
using Log = std::vector<std::string>;

TEST (Handle, HookOpensBeforeTheHostAndClosesAfterIt)
{
    struct Case
    {
        const char* what;
        std::vector<int> ops; // +1 begin, -1 end
        Log expected;
        int depth;
    };
    // The last row guards the counter: a surplus end must leave depth at 0. At -1, the next begin
    // would only bring it back to 0 and that gesture would be lost.
    const Case cases[] = {
        { "one gesture", { +1, -1 }, { "hook+ Mix", "begin", "end", "hook- " }, 0 },
        { "nested gestures reach the host once", { +1, +1, +1, -1, -1, -1 }, { "hook+ Mix", "begin", "end", "hook- " }, 0 },
        { "still open", { +1, +1, -1 }, { "hook+ Mix", "begin" }, 1 },
        { "an end without a gesture does nothing", { -1, -1 }, {}, 0 },
        { "extra ends after the last", { +1, -1, -1, +1, -1 }, { "hook+ Mix", "begin", "end", "hook- ", "hook+ Mix", "begin", "end", "hook- " }, 0 },
    };
    for (const auto& c : cases)
    {
        auto param = makeMix();
        Recorder rec (*param);
        {
            auto h = rec.handle();
            for (int op : c.ops)
                op > 0 ? h.begin() : h.end();
            EXPECT_EQ (rec.log, c.expected) << c.what;
            EXPECT_EQ (h.depth, c.depth) << c.what;
            h.depth = 0; // the destructor's part is tested below
        }
    }
}

TEST (Handle, WithoutAHookOnlyTheHostHears)
{
    auto param = makeMix();
    Recorder rec (*param);
    Handle h (param.get());
    h.begin();
    h.end();
    EXPECT_EQ (rec.log, (Log { "begin", "end" }));
}

// Depth is 2 when the scope ends, yet the host must hear a single end, matching the single begin
// it heard.
TEST (Handle, DestructionClosesEveryOpenGesture)
{
    auto param = makeMix();
    Recorder rec (*param);
    {
        auto h = rec.handle();
        h.begin();
        h.begin();
    }
    EXPECT_EQ (rec.log, (Log { "hook+ Mix", "begin", "end", "hook- " }));
}

TEST (Handle, MovingCarriesTheOpenGesture)
{
    auto param = makeMix();
    Recorder rec (*param);
    auto a = rec.handle();
    a.begin();
    Handle b (std::move (a));
    // A moved-from std::function may hold anything, so the source's hook has to be emptied
    // explicitly; this pins that.
    EXPECT_EQ (a.depth, 0);
    EXPECT_FALSE ((bool) a.onGesture);
    EXPECT_EQ (b.depth, 1);
    EXPECT_EQ (b.param, param.get());
    {
        Handle gone (std::move (a)); // the emptied source closes nothing
    }
    EXPECT_EQ (rec.log, (Log { "hook+ Mix", "begin" }));
    b.end();
    EXPECT_EQ (rec.log, (Log { "hook+ Mix", "begin", "end", "hook- " }));
}

TEST (Handle, NameIsCutAt64Characters)
{
    juce::AudioParameterFloat param (juce::ParameterID { "long", 1 }, juce::String::repeatedString ("x", 80), 0.0f, 1.0f, 0.0f);
    juce::String heard;
    Handle h (&param, [&heard] (bool opening, const juce::String& name)
              {
        // Only the opening name is kept, since the closing call brings an empty one, as the "hook-
        // " entries above show.
        if (opening)
            heard = name; });
    h.begin();
    h.end();
    EXPECT_EQ (heard.length(), 64);
}
} // namespace solvane::tests
