// Two GL guards on one folder, as two editors or two processes have them: a guard that only
// reads GL.settings never writes it back, so what the other one stored stays.
#include "sky/GlGuard.h"

#include <gtest/gtest.h>

#include <functional>

namespace solvane::tests
{
using namespace tarnwick::appkit;

// Runs one kind of read per case and checks that it changes nothing in the shared folder. A first
// guard stores a mode, a second one reads, and while that reader is still alive the first stores
// another mode and a fall-back. Both are then destroyed, the reader first, and a third guard has
// to find what the first one stored last.
TEST (GlGuardSharing, AGuardThatOnlyReadsLeavesTheOtherGuardsRecords)
{
    struct Case
    {
        const char* what;
        GlMode before, after;
        std::function<void (GlGuard&)> read;
    };
    const Case cases[] = {
        { "mayUseGl, automatic", GlMode::automatic, GlMode::live, [] (GlGuard& g)
          { EXPECT_TRUE (g.mayUseGl()); } },
        { "mayUseGl, off", GlMode::off, GlMode::automatic, [] (GlGuard& g)
          { EXPECT_FALSE (g.mayUseGl()); } },
        { "mayUseGl, live", GlMode::live, GlMode::off, [] (GlGuard& g)
          { EXPECT_TRUE (g.mayUseGl()); } },
        { "the stored mode", GlMode::automatic, GlMode::off, [] (GlGuard& g)
          {
              g.reload();
              EXPECT_EQ (g.storedMode(), GlMode::automatic);
          } },
        { "the fall-back notice", GlMode::live, GlMode::automatic, [] (GlGuard& g)
          {
              g.reload();
              EXPECT_TRUE (g.settingsFile().getValue ("fallback").isEmpty());
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::TemporaryFile tmp;
        const auto dir = tmp.getFile();
        ASSERT_TRUE (dir.createDirectory());
        const GlGuard::Options options { "Pellomar", "Solvane", "0.1.4", dir, 3, 3000 };
        {
            GlGuard other (options);
            other.setMode (c.before);
            {
                GlGuard reader (options);
                c.read (reader);
                // Stored after the read, so the reader now holds outdated values: in the row
                // "mayUseGl, off" it saw off, while the file says automatic. Written back when the
                // reader ends, they would undo this.
                other.setMode (c.after);
                other.fallBack ("the other guard's reason", false);
            }
        }
        // A new guard, so that the values come from the file and not from the memory of the one
        // that stored them.
        GlGuard after (options);
        after.reload();
        EXPECT_EQ (after.storedMode(), c.after);
        EXPECT_EQ (after.settingsFile().getValue ("fallback"), "the other guard's reason");
        EXPECT_EQ (after.settingsFile().getValue ("fallbackVersion"), "0.1.4");
        dir.deleteRecursively();
    }
}
} // namespace solvane::tests
