#include "engine/DuckCuts.h"

#include "engine/DuckDetector.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::space::solvane
{

using duckcuts::Floats4;
using duckcuts::Ints4;

// Three passes over the samples. The first takes each lane through cutAt's float operations
// up to the db, its logarithm from duckcuts, and keeps the deepest db per lane (a lane takes a
// db only when it is lower, as std::min does); the second takes the gains from the dbs. Each
// pass's steps are short and independent, so that they overlap. A lane whose logarithm or
// power is unsure gets a gain of -1 (a gain is never negative), and the third pass gives it
// (and each sample of the last, partial group that has an amount) cutAt's own cut.
SOLVANE_WIDE static void cutsInLanes (const float* envelopes,
                                      const float* thresholds,
                                      const float* amounts,
                                      float* gains,
                                      int n,
                                      float& deepestDb)
{
    const Floats4 one { 1.0f, 1.0f, 1.0f, 1.0f };
    const Floats4 zero {};
    const int end = n - n % 4;

    // The dbs go into gains: 0 where there is no amount, and +1 (a db is never positive) where
    // the logarithm is unsure.
    Floats4 deepest = zero + deepestDb;
    for (int i = 0; i < end; i += 4)
    {
        Floats4 envelope, threshold, amount;
        std::memcpy (&envelope, envelopes + i, sizeof envelope);
        std::memcpy (&threshold, thresholds + i, sizeof threshold);
        std::memcpy (&amount, amounts + i, sizeof amount);
        const Floats4 ratio = (envelope + 1e-9f) / threshold;
        const Ints4 on = amount != 0.0f;
        const Ints4 cut = on & (ratio > 1.0f);
        const Ints4 logged = cut & (ratio < DuckDetector::kFullOver);
        Floats4 log2Ratio;
        Ints4 unsure;
        duckcuts::log2Of (logged ? ratio : one + one, log2Ratio, unsure);
        unsure &= logged;
        const Floats4 decades = log2Ratio * DuckDetector::kLog10Of2;
        const Floats4 over = logged ? (decades < 1.0f ? decades : one) : (cut ? one : zero);
        const Floats4 db = over * (amount * DuckDetector::kDeepestCutDb);
        deepest = ((on & ~unsure) & (db < deepest)) ? db : deepest;
        const Floats4 kept = unsure ? one : (on ? db : zero);
        std::memcpy (gains + i, &kept, sizeof kept);
    }
    for (int l = 0; l < 4; ++l)
        deepestDb = std::min (deepestDb, deepest[l]);

    // The gains: a db of +-0 gives exactly 1, the gain of no cut.
    for (int i = 0; i < end; i += 4)
    {
        Floats4 db;
        std::memcpy (&db, gains + i, sizeof db);
        const Ints4 marked = db > 0.0f;
        Floats4 gain;
        Ints4 unsure;
        duckcuts::exp2Of (marked ? zero : db * DuckDetector::kLog2Of10Over20, gain, unsure);
        gain = (marked | unsure) ? -one : gain;
        std::memcpy (gains + i, &gain, sizeof gain);
    }

    // The samples after the last whole group are marked too where they have an amount; then
    // every marked sample gets cutAt's own cut. (A db already counted counts again as the same
    // value.)
    for (int i = end; i < n; ++i)
        gains[i] = amounts[i] != 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < n; ++i)
    {
        if (gains[i] < 0.0f)
        {
            const DuckDetector::Cut c = DuckDetector::Run::cutOf (envelopes[i], thresholds[i], amounts[i]);
            gains[i] = c.gain;
            deepestDb = std::min (deepestDb, c.db);
        }
    }
}

void DuckDetector::Run::cuts (const float* envelopes,
                              const float* thresholds,
                              const float* amounts,
                              float* gains,
                              int n,
                              float& deepestDb)
{
    cutsInLanes (envelopes, thresholds, amounts, gains, n, deepestDb);
}

} // namespace tarnwick::space::solvane
