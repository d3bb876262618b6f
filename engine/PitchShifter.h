#pragma once

#include "engine/DelayRing.h"

#include <cstdint>
#include <vector>

namespace tarnwick::pitch
{

// Time-domain pitch shifter for one or two channels. The input goes into a
// delay line that is read back through a delay changing by (1 - ratio) samples
// per sample. Before the delay runs out of room, a waveform-similarity search
// (normalised cross-correlation: coarse on a decimated grid, then fine, then a
// parabola) picks the splice distance at which the material looks most alike;
// the read delay then jumps by it while crossfading from the old read position.
// The search is paced so that its work is spread over 4 ms of samples. With no
// shift the delay glides back to a fixed home position.
//
// Allocates only in prepare; used by one thread at a time.
class PitchShifter
{
public:
    static constexpr int kMaxChannels = 2;

    // True when 8000 <= sampleRate <= 768000, maxBlock > 0 and channels is 1 or 2;
    // otherwise false, and the shifter stays unprepared.
    bool prepare (double sampleRate, int maxBlock, int channels);

    // Shifts n samples of each of numChannels channels in place. False (samples
    // untouched) when n or numChannels is negative, the shifter is unprepared,
    // numChannels exceeds the prepared channels, or data is null while
    // numChannels >= 1. numChannels 0 advances time without input.
    bool process (float* const* data, int numChannels, int n);

    // A new target in semitones: glides over glideLength samples while running,
    // else applies at the next process. Equal values do nothing.
    void setSemitones (float s);

    // Back to silence at the home delay; the next process starts at the target.
    void reset();

    // A read-only view of the state, for tests and inspection.
    struct Snapshot
    {
        int window, span, decim, coarseLen, lead, fineStep, fineLen, glideLength, home, maxDelay;
        uint32_t size; // of each channel's delay line
        uint32_t writeCount;
        bool clean;
        float targetSemitones;
        double semitones, ratio;
        int glideCount;
        double readDelay, oldDelay;
        bool fading;
        int fadePos, fadeLength;
        int searchState; // 0 idle, 1 coarse, 2 fine, 3 refine, 4 done
    };
    Snapshot snapshot() const;

private:
    // Sizes, in samples, fixed by prepare (W is window).
    int window = 0;      // W: 50 ms
    int span = 0;        // the smallest splice is W - span
    int decim = 1;       // D: the coarse search's step
    int coarseLen = 4;   // K: samples compared per coarse candidate
    int lead = 1;        // M: samples over which a search is spread
    int fineStep = 1;    // E
    int fineLen = 8;     // F: samples compared per fine candidate
    int glideLength = 1; // samples of a semitone glide
    int home = 0;        // the read delay when not shifting
    int maxDelay = 0;

    space::engines::DelayRing buffer[kMaxChannels]; // one per channel in use
    uint32_t writeCount = 0;

    double sampleRate = 0.0;
    int maxBlock = 0;
    int channels = 0;

    bool ready = false;   // prepared
    bool running = false; // has processed since its last reset
    bool clean = true;    // the buffers hold only zeros
    bool dirty[kMaxChannels] = {};

    float targetSemitones = 0.0f;
    double semitones = 0.0;
    double glideStep = 0.0;
    double ratio = 1.0;
    int glideCount = 0;

    // Where the line is read: the read delay and, while a fade runs, the one faded out.
    struct ReadHead
    {
        double readDelay = 0.0;
        double oldDelay = 0.0; // the read delay being faded out
        bool fading = false;
        int fadePos = 0;
        int fadeLength = 1;

        // One sample's move: both delays by v, within 4..top; a running fade advances.
        void move (double v, double top);
        // Starts a fade from the present delay to `delay` over `length` samples.
        void fadeTo (double delay, int length);
        // The output from a line of write count wc: the read at the delay, crossfaded
        // from the old one while a fade runs (values below 1e-15 as 0).
        float read (const float* line, uint32_t mask, uint32_t wc) const;
    };
    ReadHead head;

    // The splice search's states.
    enum class Search : int
    {
        kIdle = 0,
        kCoarse = 1,
        kFine = 2,
        kRefine = 3,
        kDone = 4
    };
    Search searchState = Search::kIdle;
    bool upward = false; // searching for a shift up (the read delay shrinking)
    uint32_t anchor = 0; // the read index the candidates are compared with
    int coarseLo = 0;
    int range = 0;
    int coarseIndex = 0;
    int coarseCount = 0;
    int stepsDone = 0;
    int fineLo = 0;
    int fineHi = 0;
    int fineCenter = 0;
    int finePos = 0;
    int fineEnd = 0;
    bool refineStarted = false;
    int best = 0; // the best splice distance so far
    double bestScore = 0.0;
    double lowScore = 0.0;
    int64_t workDone = 0;
    int64_t budget = 0;

    void clearState();
    void setRatio (double r);
    void step (int k);
    void startSearch();
    void runSearch (int k);
    void splice();
    int searchItem (int k);
    void startFine();
    double score (int d, int n, int stride, int k) const;
    void scoreCoarseBatch (int first, int k);
    int runSteady (float* const* data, int k, int from, int n);

    // Figures that follow from the ratio, kept with it.
    double shift = 0.0;       // 1 - ratio: the read delay's change per sample
    double shiftSize = 0.0;   // |shift|
    double startRoom = 0.0;   // a search starts when the room left is at most this
    double upwardFloor = 4.0; // shifting up, the room is the read delay less this
    bool wholeShift = true;   // the shift is a whole number of samples
    int spliceFade = 1;       // fade length of a splice

    bool fineStarted = false;

    // Pacing: the work allowed after stepsDone steps, kept as quotient and
    // remainder of (stepsDone * budget + lead - 1) / lead.
    int64_t allowedQuot = 0, allowedRem = 0, paceQuot = 0, paceRem = 0;

    // Coarse scores are computed a few candidates at a time from copies of the
    // samples they read, taken when the search starts: those samples stay in
    // the line unchanged for the whole search, so this changes no result.
    static constexpr int kBatch = 16;
    double coarseScores[kBatch] = {};
    std::vector<float> coarseRun[kMaxChannels]; // the candidates' samples, a decimated run
    std::vector<float> anchorRun[kMaxChannels]; // the anchor's samples
    int coarseRunChannels = 0;                  // channels copied, 0 when no copy is valid
    int coarseCachedFrom = 0;
    int coarseCachedCount = 0;
    void copyCoarseRuns (int k);
};

} // namespace tarnwick::pitch
