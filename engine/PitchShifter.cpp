#include "engine/PitchShifter.h"

#include "engine/CatmullRom.h"
#include "engine/DetMath.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::pitch {
namespace {

double ratioFor(double semitones)
{
    return semitones == 0.0 ? 1.0 : core::det::exp2(semitones / 12.0);
}

float cleanInput(float x)
{
    if (!std::isfinite(x) || std::fabs(static_cast<double>(x)) < 1e-15)
        return 0.0f;
    return std::clamp(x, -1e30f, 1e30f);
}

double energyScore(double xx, double xy)
{
    return xx > 0.0 ? std::fabs(xy) * xy / xx : 0.0;
}

} // namespace

bool PitchShifter::prepare(double rate, int blockSize, int numChannels)
{
    if (!(rate >= 8000.0 && rate <= 768000.0) || blockSize <= 0 || numChannels < 1 || numChannels > kMaxChannels)
        return false;

    sampleRate = rate;
    maxBlock = blockSize;
    channels = numChannels;

    window = static_cast<int>(0.05 * rate + 0.5);
    span = static_cast<int>(0.025 * rate + 0.5);
    decim = std::max(1, static_cast<int>(rate / 8000.0 + 0.5));
    coarseLen = std::max(4, static_cast<int>(0.02 * rate / decim + 0.5));
    lead = std::max(1, static_cast<int>(0.004 * rate + 0.5));
    fineStep = std::max(1, static_cast<int>(rate / 44100.0));
    fineLen = std::max(8, static_cast<int>(0.002 * rate / fineStep + 0.5));
    glideLength = std::max(1, window);
    home = window / 2 + 4;
    maxDelay = 2 * window + 4;

    const int needed = coarseLen * decim + lead + 2 * window + 12;
    size = 1;
    while (size < needed)
        size *= 2;
    mask = static_cast<uint32_t>(size - 1);

    for (int c = 0; c < kMaxChannels; ++c)
        buffer[c].assign(c < channels ? static_cast<size_t>(size) : 0, 0.0f);
    gathered.assign(static_cast<size_t>(coarseLen + kBatch), 0.0f);

    clean = true;
    clearState();
    ready = true;
    return true;
}

void PitchShifter::clearState()
{
    for (bool& d : dirty)
        d = false;
    writeCount = 0;
    readDelay = oldDelay = home;
    fading = false;
    fadePos = 0;
    fadeLength = 1;
    glideCount = 0;
    running = false;
    searchState = 0;
    coarseCachedCount = 0;
}

void PitchShifter::reset()
{
    if (!clean)
        for (auto& b : buffer)
            std::fill(b.begin(), b.end(), 0.0f);
    clean = true;
    clearState();
}

void PitchShifter::setSemitones(float s)
{
    // A non-finite target would poison the read delay; keep the last one.
    if (!std::isfinite(s) || s == targetSemitones)
        return;
    targetSemitones = s;
    if (running)
    {
        glideCount = glideLength;
        glideStep = (s - semitones) / glideLength;
    }
}

bool PitchShifter::process(float* const* data, int numChannels, int n)
{
    if (n < 0 || numChannels < 0 || !ready || numChannels > channels || (numChannels >= 1 && data == nullptr))
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (data[c] == nullptr)
            return false;

    for (int c = numChannels; c < std::min(channels, kMaxChannels); ++c)
        if (dirty[c])
        {
            std::fill(buffer[c].begin(), buffer[c].end(), 0.0f);
            dirty[c] = false;
        }

    if (!running)
    {
        semitones = targetSemitones;
        ratio = ratioFor(semitones);
        glideCount = 0;
        running = true;
    }

    if (numChannels == 0)
    {
        clean = true;
        for (int i = 0; i < n; ++i)
        {
            step(0);
            ++writeCount;
        }
        return true;
    }

    clean = false;
    const int k = std::min(numChannels, kMaxChannels);
    for (int c = 0; c < k; ++c)
        dirty[c] = true;

    for (int i = 0; i < n; ++i)
    {
        const uint32_t w = writeCount & mask;
        for (int c = 0; c < k; ++c)
            buffer[c][w] = cleanInput(data[c][i]);

        step(k);

        float s = 0.0f;
        if (fading)
        {
            const float f = static_cast<float>(fadePos) / static_cast<float>(fadeLength);
            s = f * f * (3.0f - 2.0f * f);
        }
        for (int c = 0; c < k; ++c)
        {
            float y = readAt(c, readDelay);
            if (fading)
                y = readAt(c, oldDelay) * (1.0f - s) + y * s;
            data[c][i] = std::fabs(static_cast<double>(y)) < 1e-15 ? 0.0f : y;
        }
        ++writeCount;
    }
    return true;
}

float PitchShifter::readAt(int c, double delay) const
{
    const float* b = buffer[c].data();
    const double jd = std::ceil(delay);
    const float t = static_cast<float>(jd - delay);
    const uint32_t r = writeCount - static_cast<uint32_t>(jd);
    const float p1 = b[r & mask];
    if (!(t > 0.0f))
        return p1;
    const float p0 = b[(r - 1) & mask];
    const float p2 = b[(r + 1) & mask];
    const float p3 = b[(r + 2) & mask];
    const float y = space::engines::catmullRomFloatStages(p0, p1, p2, p3, t);
    const float lo = std::min(std::min(p0, p1), std::min(p2, p3));
    const float hi = std::max(std::max(p0, p1), std::max(p2, p3));
    return std::clamp(y, lo, hi);
}

void PitchShifter::step(int k)
{
    if (glideCount >= 1)
    {
        --glideCount;
        semitones = glideCount == 0 ? static_cast<double>(targetSemitones) : semitones + glideStep;
        ratio = ratioFor(semitones);
    }

    const double v = 1.0 - ratio;
    const double top = maxDelay;
    readDelay = std::clamp(readDelay + v, 4.0, top);
    if (fading)
    {
        oldDelay = std::clamp(oldDelay + v, 4.0, top);
        if (++fadePos >= fadeLength)
            fading = false;
    }
    const bool busy = fading;

    if (v == 0.0)
    {
        // No shift: glide back to the home delay.
        searchState = 0;
        if (glideCount == 0 && !fading && readDelay != home)
        {
            oldDelay = readDelay;
            readDelay = home;
            fading = true;
            fadePos = 0;
            fadeLength = std::max(1, static_cast<int>(window * 0.5));
        }
        return;
    }

    if (searchState != 0 && upward != (v < 0.0))
        searchState = 0;

    const double av = std::fabs(v);
    const double q = av * std::max(1, static_cast<int>(window * 0.5 / std::max(1.0, av)));
    const double room = v > 0.0 ? (window + 4) - readDelay : readDelay - (q + 4.0);

    if (searchState != 4)
    {
        if (searchState == 0 && room <= av * lead)
        {
            searchState = 1;
            upward = v < 0.0;
            stepsDone = 0;
            workDone = 0;
            anchor = writeCount - static_cast<uint32_t>(std::ceil(readDelay));
            range = std::min(window, static_cast<int>(v < 0.0 ? maxDelay - readDelay : readDelay - 4.0));
            coarseLo = std::max(1, std::min(range, window - span));
            best = range;
            coarseIndex = 0;
            coarseCachedCount = 0;
            if (range <= 0)
                searchState = 4;
            else
            {
                coarseCount = (range - coarseLo) / decim + 1;
                budget = static_cast<int64_t>(fineLen) * ((2 * decim) / fineStep + (fineStep > 1 ? 2 : 0) + 2)
                         + static_cast<int64_t>(coarseLen) * coarseCount;
            }
        }
        if (searchState >= 1 && searchState <= 3)
        {
            ++stepsDone;
            const int64_t allowed = std::min(budget, (stepsDone * budget + lead - 1) / lead);
            while (workDone < allowed && searchState != 4)
                workDone += searchItem(k);
        }
    }

    if (busy || room > 0.0)
        return;

    // Splice: jump the read delay by the chosen distance and fade over to it.
    const double roomLeft = v > 0.0 ? readDelay - 4.0 : maxDelay - readDelay;
    const int hi = std::min(window, static_cast<int>(roomLeft));
    const int lo = std::max(1, std::min(hi, window - span));
    const int candidate = searchState != 0 ? best : hi;
    const int jump = candidate < lo ? lo : std::min(candidate, hi);
    searchState = 0;
    if (hi < 1)
        return;

    double next = v < 0.0 ? readDelay + jump : readDelay - jump;
    if (v == std::floor(v))
        next = std::floor(next + 0.5);
    oldDelay = readDelay;
    readDelay = next;
    fading = true;
    fadePos = 0;
    fadeLength = std::max(1, static_cast<int>(window * 0.5 / std::max(1.0, av)));
}

int PitchShifter::searchItem(int k)
{
    switch (searchState)
    {
        case 1:
        {
            if (coarseCachedChannels != k || coarseIndex < coarseCachedFrom
                || coarseIndex >= coarseCachedFrom + coarseCachedCount)
                scoreCoarseBatch(coarseIndex, k);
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
        case 2:
        {
            if (!fineStarted)
            {
                fineStarted = true;
                bestScore = score(fineCenter, fineLen, fineStep, k);
                best = fineCenter;
                return fineLen;
            }
            if (finePos == fineCenter)
                finePos += fineStep;
            if (finePos > fineEnd)
            {
                const bool canRefine = fineStep >= 2 && best - fineStep >= fineLo && best + fineStep <= fineHi;
                searchState = canRefine ? 3 : 4;
                refineStarted = false;
                return 0;
            }
            const double s = score(finePos, fineLen, fineStep, k);
            if (s > bestScore)
            {
                best = finePos;
                bestScore = s;
            }
            finePos += fineStep;
            return fineLen;
        }
        case 3:
        {
            if (!refineStarted)
            {
                refineStarted = true;
                lowScore = score(best - fineStep, fineLen, fineStep, k);
                return fineLen;
            }
            const double hs = score(best + fineStep, fineLen, fineStep, k);
            const double c = lowScore - 2.0 * bestScore + hs;
            if (c < 0.0)
            {
                const double offset = std::clamp((lowScore - hs) / (2.0 * c), -0.5, 0.5);
                best = std::clamp(static_cast<int>(std::floor(best + fineStep * offset + 0.5)), fineLo, fineHi);
            }
            searchState = 4;
            return fineLen;
        }
        default:
            return 0;
    }
}

void PitchShifter::startFine()
{
    searchState = 2;
    anchor = writeCount - static_cast<uint32_t>(std::ceil(readDelay));
    fineHi = std::min(window, static_cast<int>(upward ? maxDelay - readDelay : readDelay - 4.0));
    fineLo = std::max(1, std::min(fineHi, window - span));
    if (fineHi < 1)
    {
        searchState = 4;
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
    fineCenter = std::clamp(best, lo, hi);
    int start = fineCenter - decim, end = fineCenter + decim;
    if (start < lo)
    {
        end += lo - start;
        start = lo;
    }
    if (end > hi)
    {
        start = std::max(lo, start - (end - hi));
        end = hi;
    }
    finePos = start;
    fineEnd = end;
    best = fineCenter;
    fineStarted = false;
}

// Signed squared correlation of the candidate at distance d with the anchor,
// normalised by the candidate's energy, over n samples stride apart.
double PitchShifter::score(int d, int n, int stride, int k) const
{
    const uint32_t cand = upward ? anchor - static_cast<uint32_t>(d) : anchor + static_cast<uint32_t>(d);
    double xx = 0.0, xy = 0.0;
    for (int c = 0; c < k; ++c)
    {
        const float* b = buffer[c].data();
        for (int j = 0; j < n; ++j)
        {
            const uint32_t o = static_cast<uint32_t>(j) * static_cast<uint32_t>(stride);
            const double x = b[(cand - o) & mask];
            const double y = b[(anchor - o) & mask];
            xx += x * x;
            xy += x * y;
        }
    }
    return energyScore(xx, xy);
}

// Scores of coarse candidates first.. (up to kBatch of them) at once. Each
// candidate's sums run in the same order as in score(); the batch only lets the
// candidates' independent sums overlap, and reads each sample once per batch.
void PitchShifter::scoreCoarseBatch(int first, int k)
{
    const int count = std::min(kBatch, coarseCount - first);
    const int n = coarseLen;
    const uint32_t dStep = static_cast<uint32_t>(decim);
    double xx[kBatch] = {}, xy[kBatch] = {};

    // Candidate `first + l` at distance d_l = range - (first + l) * D reads,
    // at step j, the sample at anchor -/+ d_l - j * D. Along l and j together
    // these form one decimated run of n + kBatch - 1 samples.
    const int d0 = range - first * decim;
    float* g = gathered.data();
    for (int c = 0; c < k; ++c)
    {
        const float* b = buffer[c].data();
        if (upward)
        {
            // index = anchor - d0 + (l - j) * D; g[m] with m = l - j + (n - 1)
            const uint32_t base = anchor - static_cast<uint32_t>(d0) - static_cast<uint32_t>(n - 1) * dStep;
            for (int m = 0; m < n + count - 1; ++m)
                g[m] = b[(base + static_cast<uint32_t>(m) * dStep) & mask];
        }
        else
        {
            // index = anchor + d0 - (l + j) * D; g[m] with m = l + j
            const uint32_t base = anchor + static_cast<uint32_t>(d0);
            for (int m = 0; m < n + count - 1; ++m)
                g[m] = b[(base - static_cast<uint32_t>(m) * dStep) & mask];
        }
        for (int j = 0; j < n; ++j)
        {
            const double y = b[(anchor - static_cast<uint32_t>(j) * dStep) & mask];
            const float* row = upward ? g + (n - 1 - j) : g + j;
            for (int l = 0; l < kBatch; ++l)
            {
                const double x = row[l];
                xx[l] += x * x;
                xy[l] += x * y;
            }
        }
    }
    for (int l = 0; l < count; ++l)
        coarseScores[l] = energyScore(xx[l], xy[l]);
    coarseCachedFrom = first;
    coarseCachedCount = count;
    coarseCachedChannels = k;
}

} // namespace tarnwick::pitch
