#include "engine/PitchShifter.h"

#include "engine/CatmullRom.h"
#include "engine/DetMath.h"
#include "engine/DspConstants.h"
#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarnwick::pitch
{
namespace
{

double ratioFor (double semitones)
{
    return semitones == 0.0 ? 1.0 : core::det::exp2 (semitones / 12.0);
}

// Input as stored: 0 for non-finite and near-denormal values, limited to +-1e30.
inline float cleanInput (float x)
{
    const double a = std::fabs (static_cast<double> (x));
    if (! (a >= space::engines::kTiny && a <= std::numeric_limits<float>::max()))
        return 0.0f;
    return std::clamp (x, -1e30f, 1e30f);
}

inline double energyScore (double xx, double xy)
{
    return xx > 0.0 ? std::fabs (xy) * xy / xx : 0.0;
}

// The smallest whole number of samples at or above a delay (delays are >= 4).
inline int ceilDelay (double delay)
{
    const int j = static_cast<int> (delay);
    return j < delay ? j + 1 : j;
}

// A delay-line read at a delay: whole delays read one sample, others are
// Catmull-Rom interpolated and kept within the four samples' range.
inline float readLine (const float* b, uint32_t mask, uint32_t writeCount, double delay)
{
    const int j = ceilDelay (delay);
    const float t = static_cast<float> (j - delay);
    const uint32_t r = writeCount - static_cast<uint32_t> (j);
    const float p1 = b[r & mask];
    if (! (t > 0.0f))
        return p1;
    const float p0 = b[(r - 1) & mask];
    const float p2 = b[(r + 1) & mask];
    const float p3 = b[(r + 2) & mask];
    const float y = space::engines::catmullRomFloatStages (p0, p1, p2, p3, t);
    const float lo = std::min (std::min (p0, p1), std::min (p2, p3));
    const float hi = std::max (std::max (p0, p1), std::max (p2, p3));
    return std::clamp (y, lo, hi);
}

// Weight of the new read during a fade (smoothstep of fadePos / fadeLength).
inline float fadeWeight (int fadePos, int fadeLength)
{
    const float f = static_cast<float> (fadePos) / static_cast<float> (fadeLength);
    return f * f * (3.0f - 2.0f * f);
}

inline float cleanOutput (float y)
{
    return std::fabs (static_cast<double> (y)) < space::engines::kTiny ? 0.0f : y;
}

// One sample's move of the read delays: both by v, within 4..top; a running fade
// advances. (On scalars, so that a loop can keep them in registers.)
inline void moveDelays (double v, double top, double& readDelay, double& oldDelay, bool& fading, int& fadePos,
                        int fadeLength)
{
    readDelay = std::clamp (readDelay + v, 4.0, top);
    if (fading)
    {
        oldDelay = std::clamp (oldDelay + v, 4.0, top);
        if (++fadePos >= fadeLength)
            fading = false;
    }
}

// The output from a line of write count wc: the read at readDelay, crossfaded from the
// read at oldDelay while a fade runs.
inline float readOut (const float* line, uint32_t mask, uint32_t wc, double readDelay, double oldDelay, bool fading,
                      int fadePos, int fadeLength)
{
    const float y = readLine (line, mask, wc, readDelay);
    if (! fading)
        return cleanOutput (y);
    const float s = fadeWeight (fadePos, fadeLength);
    return cleanOutput (readLine (line, mask, wc, oldDelay) * (1.0f - s) + y * s);
}

// Samples of a steady stretch moved, written and read together.
constexpr int kSteadyBatch = 64;

// readLine at n (at most kSteadyBatch) delays, one for each of the write counts
// wc, wc + 1, ...: the positions first, then the four neighbours, then the curves, each a
// loop of its own, so that the curves run as vector lanes.
SOLVANE_WIDE void readLines (const float* line, uint32_t mask, uint32_t wc, const double* delays, int n, float* y)
{
    constexpr int kMax = kSteadyBatch;
    int32_t whole[kMax];
    float t[kMax], p0[kMax], p1[kMax], p2[kMax], p3[kMax];
    // The positions as vector lanes too: ceilDelay's choice as an added 0 or 1, and the test
    // for a delay between two samples as a sum of its own.
    for (int c = 0; c < n; ++c)
    {
        const int32_t j = static_cast<int32_t> (delays[c]);
        whole[c] = j + (static_cast<double> (j) < delays[c] ? 1 : 0);
    }
    for (int c = 0; c < n; ++c)
        t[c] = static_cast<float> (whole[c] - delays[c]);
    int32_t between = 0; // delays that fall between two samples
    for (int c = 0; c < n; ++c)
        between += t[c] > 0.0f ? 1 : 0;
    if (between == 0)
    {
        for (int c = 0; c < n; ++c)
            y[c] = line[(wc + static_cast<uint32_t> (c) - static_cast<uint32_t> (whole[c])) & mask];
        return;
    }
    for (int c = 0; c < n; ++c)
    {
        const uint32_t r = wc + static_cast<uint32_t> (c) - static_cast<uint32_t> (whole[c]);
        p0[c] = line[(r - 1) & mask];
        p1[c] = line[r & mask];
        p2[c] = line[(r + 1) & mask];
        p3[c] = line[(r + 2) & mask];
    }
    for (int c = 0; c < n; ++c)
    {
        const float curve = space::engines::catmullRomFloatStages (p0[c], p1[c], p2[c], p3[c], t[c]);
        const float lo = std::min (std::min (p0[c], p1[c]), std::min (p2[c], p3[c]));
        const float hi = std::max (std::max (p0[c], p1[c]), std::max (p2[c], p3[c]));
        y[c] = t[c] > 0.0f ? std::clamp (curve, lo, hi) : p1[c];
    }
}

} // namespace

inline void PitchShifter::ReadHead::move (double v, double top)
{
    moveDelays (v, top, readDelay, oldDelay, fading, fadePos, fadeLength);
}

void PitchShifter::ReadHead::fadeTo (double delay, int length)
{
    oldDelay = readDelay;
    readDelay = delay;
    fading = true;
    fadePos = 0;
    fadeLength = length;
}

inline float PitchShifter::ReadHead::read (const float* line, uint32_t mask, uint32_t wc) const
{
    return readOut (line, mask, wc, readDelay, oldDelay, fading, fadePos, fadeLength);
}

bool PitchShifter::prepare (double rate, int blockSize, int numChannels)
{
    if (! (rate >= 8000.0 && rate <= 768000.0) || blockSize <= 0 || numChannels < 1 || numChannels > kMaxChannels)
        return false;

    sampleRate = rate;
    maxBlock = blockSize;
    channels = numChannels;

    window = static_cast<int> (0.05 * rate + 0.5);
    span = static_cast<int> (0.025 * rate + 0.5);
    decim = std::max (1, static_cast<int> (rate / 8000.0 + 0.5));
    coarseLen = std::max (4, static_cast<int> (0.02 * rate / decim + 0.5));
    lead = std::max (1, static_cast<int> (0.004 * rate + 0.5));
    fineStep = std::max (1, static_cast<int> (rate / 44100.0));
    fineLen = std::max (8, static_cast<int> (0.002 * rate / fineStep + 0.5));
    glideLength = std::max (1, window);
    home = window / 2 + 4;
    maxDelay = 2 * window + 4;

    const int needed = coarseLen * decim + lead + 2 * window + 12;

    for (int c = 0; c < kMaxChannels; ++c)
        if (c < channels)
            buffer[c].prepare (needed);
        else
            buffer[c] = space::engines::DelayRing {};
    // Coarse candidates per search are at most span / decim + 1.
    const size_t runLength = static_cast<size_t> (coarseLen + span / decim + 1 + kBatch);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        coarseRun[c].assign (c < channels ? runLength : 0, 0.0f);
        anchorRun[c].assign (c < channels ? static_cast<size_t> (coarseLen) : 0, 0.0f);
    }

    clean = true;
    clearState();
    setRatio (ratio);
    ready = true;
    return true;
}

PitchShifter::Snapshot PitchShifter::snapshot() const
{
    return { window, span, decim, coarseLen, lead, fineStep, fineLen, glideLength, home, maxDelay,
             buffer[0].size(), writeCount, clean, targetSemitones, semitones, ratio, glideCount,
             head.readDelay, head.oldDelay, head.fading, head.fadePos, head.fadeLength,
             static_cast<int> (searchState) };
}

void PitchShifter::clearState()
{
    for (bool& d : dirty)
        d = false;
    writeCount = 0;
    head = ReadHead {};
    head.readDelay = head.oldDelay = home;
    glideCount = 0;
    running = false;
    searchState = Search::kIdle;
    coarseCachedCount = 0;
    coarseRunChannels = 0;
}

void PitchShifter::reset()
{
    if (! clean)
        for (auto& b : buffer)
            b.clear();
    clean = true;
    clearState();
}

void PitchShifter::setRatio (double r)
{
    ratio = r;
    shift = 1.0 - r;
    shiftSize = std::fabs (shift);
    startRoom = shiftSize * lead;
    const double q = shiftSize * std::max (1, static_cast<int> (window * 0.5 / std::max (1.0, shiftSize)));
    upwardFloor = q + 4.0;
    wholeShift = shift == std::floor (shift);
    spliceFade = std::max (1, static_cast<int> (window * 0.5 / std::max (1.0, shiftSize)));
}

void PitchShifter::setSemitones (float s)
{
    // A non-finite target would poison the read delay; keep the last one.
    if (! std::isfinite (s) || s == targetSemitones)
        return;
    targetSemitones = s;
    if (running)
    {
        glideCount = glideLength;
        glideStep = (s - semitones) / glideLength;
    }
}

bool PitchShifter::process (float* const* data, int numChannels, int n)
{
    if (n < 0 || numChannels < 0 || ! ready || numChannels > channels || (numChannels >= 1 && data == nullptr))
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (data[c] == nullptr)
            return false;

    for (int c = numChannels; c < std::min (channels, kMaxChannels); ++c)
        if (dirty[c])
        {
            buffer[c].clear();
            dirty[c] = false;
        }

    if (! running)
    {
        semitones = targetSemitones;
        setRatio (ratioFor (semitones));
        glideCount = 0;
        running = true;
    }

    if (numChannels == 0)
    {
        clean = true;
        for (int i = 0; i < n; ++i)
        {
            step (0);
            ++writeCount;
        }
        return true;
    }

    clean = false;
    const int k = std::min (numChannels, kMaxChannels);
    for (int c = 0; c < k; ++c)
        dirty[c] = true;

    for (int i = 0; i < n;)
    {
        i = runSteady (data, k, i, n);
        if (i >= n)
            break;

        for (int c = 0; c < k; ++c)
            buffer[c][writeCount] = cleanInput (data[c][i]);

        step (k);

        for (int c = 0; c < k; ++c)
            data[c][i] = head.read (buffer[c].data(), buffer[c].mask(), writeCount);
        ++writeCount;
        ++i;
    }
    return true;
}

// The common stretch of one channel with no glide and no search at work:
// step() reduces to moving the delays (and the fade), which runs here on
// local copies. Stops before the first sample at which a search would start
// or a splice is due (or when the stretch does not apply), leaving that
// sample to the full step. Returns the index of the first sample not done.
int PitchShifter::runSteady (float* const* data, int k, int from, int n)
{
    if (k != 1 || glideCount != 0)
        return from;
    const double v = shift;
    if (v == 0.0 ? (head.fading || head.readDelay != home) : (searchState != Search::kIdle && (searchState != Search::kDone || upward != (v < 0.0))))
        return from;

    float* io = data[0];
    float* b = buffer[0].data();
    const uint32_t m = buffer[0].mask();
    uint32_t wc = writeCount;
    int i = from;

    if (v == 0.0)
    {
        // At home: a plain delay of home samples.
        searchState = Search::kIdle;
        const uint32_t h = static_cast<uint32_t> (home);
        for (; i < n; ++i, ++wc)
        {
            b[wc & m] = cleanInput (io[i]);
            io[i] = cleanOutput (b[(wc - h) & m]);
        }
        writeCount = wc;
        return i;
    }

    const double top = maxDelay;
    const double downTop = window + 4;
    const bool idle = searchState == Search::kIdle;
    double rd = head.readDelay, od = head.oldDelay;
    bool fade = head.fading;
    int fp = head.fadePos;
    const int fl = head.fadeLength;
    // One sample's move of the delays; false (and nothing moved) at the first sample at which
    // a search would start or a splice is due.
    const auto advance = [&]
    {
        double nextRd = rd, nextOd = od;
        bool nextFade = fade;
        int nextFp = fp;
        moveDelays (v, top, nextRd, nextOd, nextFade, nextFp, fl);
        const double room = v > 0.0 ? downTop - nextRd : nextRd - upwardFloor;
        if ((idle && room <= startRoom) || (! nextFade && room <= 0.0))
            return false;
        rd = nextRd;
        od = nextOd;
        fade = nextFade;
        fp = nextFp;
        return true;
    };

    // A whole shift reads whole samples: sample by sample is quicker there.
    if (wholeShift)
        for (; i < n && advance(); ++i, ++wc)
        {
            b[wc & m] = cleanInput (io[i]);
            io[i] = readOut (b, m, wc, rd, od, fade, fp, fl);
        }

    // In batches: the delays' moves first, then the batch's writes, then its reads, each a
    // loop of its own. No read reaches a sample written after its own (delays are at least 4),
    // nor one that the batch's writes replace (the line outlasts the longest delay by more
    // than a batch), so every read sees what it would see sample by sample.
    const int batch = std::clamp (static_cast<int> (buffer[0].size()) - maxDelay - 4, 1, kSteadyBatch);
    double rds[kSteadyBatch], ods[kSteadyBatch];
    bool fades[kSteadyBatch];
    int fps[kSteadyBatch];
    float reads[kSteadyBatch], oldReads[kSteadyBatch];
    for (bool due = wholeShift; i < n && ! due;)
    {
        const int limit = std::min (n - i, batch);
        int count = 0;
        for (; count < limit; ++count)
        {
            if (! advance())
            {
                due = true;
                break;
            }
            rds[count] = rd;
            ods[count] = od;
            fades[count] = fade;
            fps[count] = fp;
        }
        for (int c = 0; c < count; ++c)
            b[(wc + static_cast<uint32_t> (c)) & m] = cleanInput (io[i + c]);
        readLines (b, m, wc, rds, count, reads);
        if (count > 0 && fades[0]) // a fade never starts within a batch
        {
            readLines (b, m, wc, ods, count, oldReads);
            for (int c = 0; c < count; ++c)
            {
                // As readOut: the fade's mix where it runs.
                float y = reads[c];
                if (fades[c])
                {
                    const float w = fadeWeight (fps[c], fl);
                    y = oldReads[c] * (1.0f - w) + y * w;
                }
                io[i + c] = cleanOutput (y);
            }
        }
        else
        {
            for (int c = 0; c < count; ++c)
                io[i + c] = cleanOutput (reads[c]);
        }
        i += count;
        wc += static_cast<uint32_t> (count);
    }
    head.readDelay = rd;
    head.oldDelay = od;
    head.fading = fade;
    head.fadePos = fp;
    writeCount = wc;
    return i;
}

// Once per sample, before the read: glide, move the delays, search and splice.
inline void PitchShifter::step (int k)
{
    if (glideCount >= 1)
    {
        --glideCount;
        semitones = glideCount == 0 ? static_cast<double> (targetSemitones) : semitones + glideStep;
        setRatio (ratioFor (semitones));
    }

    const double v = shift;
    head.move (v, maxDelay);
    const bool busy = head.fading;

    if (v == 0.0)
    {
        // No shift: glide back to the home delay.
        searchState = Search::kIdle;
        if (glideCount == 0 && ! head.fading && head.readDelay != home)
            head.fadeTo (home, std::max (1, static_cast<int> (window * 0.5)));
        return;
    }

    if (searchState != Search::kIdle && upward != (v < 0.0))
        searchState = Search::kIdle;

    const double room = v > 0.0 ? (window + 4) - head.readDelay : head.readDelay - upwardFloor;

    if (searchState == Search::kIdle)
    {
        if (room <= startRoom)
        {
            startSearch();
            if (searchState != Search::kDone)
                runSearch (k);
        }
    }
    else if (searchState != Search::kDone)
        runSearch (k);

    if (! busy && room <= 0.0)
        splice();
}

void PitchShifter::startSearch()
{
    const double v = shift;
    searchState = Search::kCoarse;
    upward = v < 0.0;
    stepsDone = 0;
    workDone = 0;
    anchor = writeCount - static_cast<uint32_t> (ceilDelay (head.readDelay));
    range = std::min (window, static_cast<int> (v < 0.0 ? maxDelay - head.readDelay : head.readDelay - 4.0));
    coarseLo = std::max (1, std::min (range, window - span));
    best = range;
    coarseIndex = 0;
    coarseCachedCount = 0;
    coarseRunChannels = 0;
    if (range <= 0)
    {
        searchState = Search::kDone;
        return;
    }
    coarseCount = (range - coarseLo) / decim + 1;
    budget = static_cast<int64_t> (fineLen) * ((2 * decim) / fineStep + (fineStep > 1 ? 2 : 0) + 2)
             + static_cast<int64_t> (coarseLen) * coarseCount;
    // (stepsDone * budget + lead - 1) / lead, kept as it grows by budget per step.
    allowedQuot = (lead - 1) / lead;
    allowedRem = (lead - 1) % lead;
    paceQuot = budget / lead;
    paceRem = budget % lead;
}

// One step of a running search: do the share of its work due by now, so that
// the whole budget is spent within lead samples.
void PitchShifter::runSearch (int k)
{
    ++stepsDone;
    allowedQuot += paceQuot;
    allowedRem += paceRem;
    if (allowedRem >= lead)
    {
        allowedRem -= lead;
        ++allowedQuot;
    }
    const int64_t allowed = std::min (budget, allowedQuot);
    while (workDone < allowed && searchState != Search::kDone)
        workDone += searchItem (k);
}

// The read delay jumps by the chosen distance and fades over to it.
void PitchShifter::splice()
{
    const double v = shift;
    const double roomLeft = v > 0.0 ? head.readDelay - 4.0 : maxDelay - head.readDelay;
    const int hi = std::min (window, static_cast<int> (roomLeft));
    const int lo = std::max (1, std::min (hi, window - span));
    const int candidate = searchState != Search::kIdle ? best : hi;
    const int jump = candidate < lo ? lo : std::min (candidate, hi);
    searchState = Search::kIdle;
    if (hi < 1)
        return;

    double next = v < 0.0 ? head.readDelay + jump : head.readDelay - jump;
    if (wholeShift)
        next = std::floor (next + 0.5);
    head.fadeTo (next, spliceFade);
}

int PitchShifter::searchItem (int k)
{
    switch (searchState)
    {
        case Search::kCoarse:
        {
            if (coarseRunChannels != k || coarseIndex < coarseCachedFrom
                || coarseIndex >= coarseCachedFrom + coarseCachedCount)
                scoreCoarseBatch (coarseIndex, k);
            const double s = coarseScores[coarseIndex - coarseCachedFrom];
            if (coarseIndex == 0 || s > bestScore)
            {
                best = range - coarseIndex * decim;
                bestScore = s;
            }
            ++coarseIndex;
            if (coarseIndex >= coarseCount)
                startFine();
            return coarseLen;
        }
        case Search::kFine:
        {
            if (! fineStarted)
            {
                fineStarted = true;
                bestScore = score (fineCenter, fineLen, fineStep, k);
                best = fineCenter;
                return fineLen;
            }
            if (finePos == fineCenter)
                finePos += fineStep;
            if (finePos > fineEnd)
            {
                const bool canRefine = fineStep >= 2 && best - fineStep >= fineLo && best + fineStep <= fineHi;
                searchState = canRefine ? Search::kRefine : Search::kDone;
                refineStarted = false;
                return 0;
            }
            const double s = score (finePos, fineLen, fineStep, k);
            if (s > bestScore)
            {
                best = finePos;
                bestScore = s;
            }
            finePos += fineStep;
            return fineLen;
        }
        case Search::kRefine:
        {
            if (! refineStarted)
            {
                refineStarted = true;
                lowScore = score (best - fineStep, fineLen, fineStep, k);
                return fineLen;
            }
            const double hs = score (best + fineStep, fineLen, fineStep, k);
            const double c = lowScore - 2.0 * bestScore + hs;
            if (c < 0.0)
            {
                const double offset = std::clamp ((lowScore - hs) / (2.0 * c), -0.5, 0.5);
                best = std::clamp (static_cast<int> (std::floor (best + fineStep * offset + 0.5)), fineLo, fineHi);
            }
            searchState = Search::kDone;
            return fineLen;
        }
        default:
            return 0;
    }
}

void PitchShifter::startFine()
{
    searchState = Search::kFine;
    anchor = writeCount - static_cast<uint32_t> (ceilDelay (head.readDelay));
    fineHi = std::min (window, static_cast<int> (upward ? maxDelay - head.readDelay : head.readDelay - 4.0));
    fineLo = std::max (1, std::min (fineHi, window - span));
    if (fineHi < 1)
    {
        searchState = Search::kDone;
        return;
    }
    // Keep the refinement's neighbours inside the limits where there is room.
    const int t = fineStep >= 2 ? fineStep : 0;
    int lo = fineLo, hi = fineHi;
    if (fineLo + t <= fineHi - t)
    {
        lo = fineLo + t;
        hi = fineHi - t;
    }
    fineCenter = std::clamp (best, lo, hi);
    int start = fineCenter - decim, end = fineCenter + decim;
    if (start < lo)
    {
        end += lo - start;
        start = lo;
    }
    if (end > hi)
    {
        start = std::max (lo, start - (end - hi));
        end = hi;
    }
    finePos = start;
    fineEnd = end;
    best = fineCenter;
    fineStarted = false;
}

// Signed squared correlation of the candidate at distance d with the anchor,
// normalised by the candidate's energy, over n samples stride apart.
double PitchShifter::score (int d, int n, int stride, int k) const
{
    const uint32_t cand = upward ? anchor - static_cast<uint32_t> (d) : anchor + static_cast<uint32_t> (d);
    double xx = 0.0, xy = 0.0;
    for (int c = 0; c < k; ++c)
    {
        const float* b = buffer[c].data();
        const uint32_t mask = buffer[c].mask();
        for (int j = 0; j < n; ++j)
        {
            const uint32_t o = static_cast<uint32_t> (j) * static_cast<uint32_t> (stride);
            const double x = b[(cand - o) & mask];
            const double y = b[(anchor - o) & mask];
            xx += x * x;
            xy += x * y;
        }
    }
    return energyScore (xx, xy);
}

namespace
{

using space::engines::lanes::Doubles4;
using space::engines::lanes::Floats4;

// Adds to each of sixteen candidates' sums, in order j = 0..n-1, the terms
// x_l(j)^2 and x_l(j) * y(j), where x_l(j) = row(j)[l]. Each lane's sums run
// exactly as a lone candidate's would; the lanes only run side by side, in four
// vectors of four so that the additions of one need not wait on another's.
SOLVANE_WIDE void accumulate16 (const float* g, const float* y, int n, bool reversed, double* xxOut, double* xyOut)
{
    constexpr int kGroups = 4;
    Doubles4 xx[kGroups], xy[kGroups];
    std::memcpy (xx, xxOut, sizeof xx);
    std::memcpy (xy, xyOut, sizeof xy);
    for (int j = 0; j < n; ++j)
    {
        const float* row = reversed ? g + (n - 1 - j) : g + j;
        const double yj = y[j];
        for (int q = 0; q < kGroups; ++q)
        {
            Floats4 f;
            std::memcpy (&f, row + 4 * q, sizeof f);
            // Widened lane by lane: GCC 12 makes a whole-vector widening two halves and a merge.
            const Doubles4 x = { f[0], f[1], f[2], f[3] };
            xx[q] = xx[q] + x * x;
            xy[q] = xy[q] + x * yj;
        }
    }
    std::memcpy (xxOut, xx, sizeof xx);
    std::memcpy (xyOut, xy, sizeof xy);
}

} // namespace

// Copies, per channel in use, the samples that the search's coarse candidates
// read: candidate i at distance d_i = range - i * D reads at step j the sample
// at anchor - d_i - j * D (upward) or anchor + d_i - j * D. Over i and j these
// form one decimated run, laid out so that candidate i's samples in order of j
// are run[i + n - 1 - j] (upward) or run[i + j].
void PitchShifter::copyCoarseRuns (int k)
{
    const int n = coarseLen;
    const uint32_t dStep = static_cast<uint32_t> (decim);
    const int length = std::min (static_cast<int> (coarseRun[0].size()), n + coarseCount - 1 + kBatch);
    for (int c = 0; c < k; ++c)
    {
        const float* b = buffer[c].data();
        const uint32_t mask = buffer[c].mask();
        float* run = coarseRun[c].data();
        if (upward)
        {
            const uint32_t base = anchor - static_cast<uint32_t> (range) - static_cast<uint32_t> (n - 1) * dStep;
            for (int m = 0; m < length; ++m)
                run[m] = b[(base + static_cast<uint32_t> (m) * dStep) & mask];
        }
        else
        {
            const uint32_t base = anchor + static_cast<uint32_t> (range);
            for (int m = 0; m < length; ++m)
                run[m] = b[(base - static_cast<uint32_t> (m) * dStep) & mask];
        }
        float* y = anchorRun[c].data();
        for (int j = 0; j < n; ++j)
            y[j] = b[(anchor - static_cast<uint32_t> (j) * dStep) & mask];
    }
    coarseRunChannels = k;
}

// Scores of coarse candidates first.. (up to kBatch of them) at once, each
// candidate's sums in the same order as in score().
void PitchShifter::scoreCoarseBatch (int first, int k)
{
    static_assert (kBatch == 16, "accumulate16 runs sixteen candidates");
    if (coarseRunChannels != k)
        copyCoarseRuns (k);
    const int count = std::min (kBatch, coarseCount - first);
    alignas (64) double xx[kBatch] = {}, xy[kBatch] = {};
    for (int c = 0; c < k; ++c)
        accumulate16 (coarseRun[c].data() + first, anchorRun[c].data(), coarseLen, upward, xx, xy);
    for (int l = 0; l < count; ++l)
        coarseScores[l] = energyScore (xx[l], xy[l]);
    coarseCachedFrom = first;
    coarseCachedCount = count;
}

} // namespace tarnwick::pitch
