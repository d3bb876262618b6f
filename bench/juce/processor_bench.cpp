// The processor's own cost per block over the bare chain: the same input and the same
// parameter record through SolvaneProcessor::processBlock and through Chain::process.
#include "processor/SolvaneProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using tarnwick::space::solvane::Chain;

constexpr double kRate = 48000.0;
// Many short passes, the best of each side kept: the machine is shared, and what is measured is
// a difference of a few percent.
constexpr int kPasses = 15;

struct Setting
{
    const char* name;
    int prepared; // the block size both are prepared for
    int host;     // the host's block size (runs in pieces of `prepared` in both)
    bool pro;
};

void set (solvane::SolvaneProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

std::vector<float> signal (int length, int seed)
{
    std::vector<float> s ((size_t) length);
    juce::Random random (seed);
    for (int i = 0; i < length; ++i)
    {
        const float burst = (i / 24000) % 2 == 0 ? 1.0f : 0.0f; // half a second on, half off
        s[(size_t) i] = burst * (0.3f * std::sin (0.031f * (float) i) + 0.05f * (random.nextFloat() - 0.5f));
    }
    return s;
}

struct Timings
{
    double processor = 0.0;
    double chain = 0.0;
};

// One pass over the input through both, each block timed on its own.
Timings pass (solvane::SolvaneProcessor& proc, Chain& chain, const Setting& s, const std::vector<float>& inL,
              const std::vector<float>& inR)
{
    juce::AudioBuffer<float> a (2, s.host), b (2, s.host);
    juce::MidiBuffer midi;
    const auto params = proc.chainParams();
    Timings t;
    const int blocks = (int) inL.size() / s.host;
    for (int k = 0; k < blocks; ++k)
    {
        const size_t at = (size_t) k * (size_t) s.host;
        for (auto* buf : { &a, &b })
        {
            std::copy_n (inL.data() + at, s.host, buf->getWritePointer (0));
            std::copy_n (inR.data() + at, s.host, buf->getWritePointer (1));
        }

        // Alternate which runs first, so that neither always finds the caches warmed by the other.
        const auto timeProcessor = [&]
        {
            const auto t0 = Clock::now();
            proc.processBlock (a, midi);
            t.processor += std::chrono::duration<double> (Clock::now() - t0).count();
        };
        const auto timeChain = [&]
        {
            const auto t0 = Clock::now();
            // As a host of the bare chain would call it: with denormals flushed, in runs of
            // the prepared size.
            const juce::ScopedNoDenormals noDenormals;
            for (int offset = 0; offset < s.host; offset += s.prepared)
            {
                const int n = std::min (s.prepared, s.host - offset);
                chain.process (params, b.getWritePointer (0) + offset, b.getWritePointer (1) + offset, n);
            }
            t.chain += std::chrono::duration<double> (Clock::now() - t0).count();
        };
        if (k % 2 == 0)
        {
            timeProcessor();
            timeChain();
        }
        else
        {
            timeChain();
            timeProcessor();
        }
    }
    return t;
}

// The processor's cost that does not depend on the chain, measured apart from it (the side by
// side figures also carry how the two chains happen to lie in memory, a few percent either
// way): an empty block, which runs every step but the chain and the meter's sums, the load
// meter's sums of a real block, and per chain call two clock readings and the published meters.
struct Fixed
{
    double emptyBlock = 0.0;
    double meterBlock = 0.0;
    double clockRead = 0.0;
    double publish = 0.0;
};

template<typename Body>
double bestTime (int calls, Body&& body)
{
    double best = 1e9;
    for (int round = 0; round < kPasses; ++round)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            body (i);
        best = std::min (best, std::chrono::duration<double> (Clock::now() - t0).count() / calls);
    }
    return best;
}

Fixed measureFixed()
{
    solvane::SolvaneProcessor proc;
    proc.prepareToPlay (kRate, 512);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    constexpr int kCalls = 200000;
    Fixed f;
    f.emptyBlock = bestTime (kCalls, [&] (int)
                             { proc.processBlock (empty, midi); });
    tarnwick::appkit::LoadMeter meter (2);
    meter.prepare (kRate, 512);
    f.meterBlock = bestTime (kCalls, [&] (int i)
                             {
        const double stages[2] = { 1e-5 + i * 1e-12, 1e-7 };
        meter.block (stages, 1.01e-5, 512); });
    volatile long long sink = 0;
    f.clockRead = bestTime (kCalls, [&] (int)
                            { sink = sink + Clock::now().time_since_epoch().count(); });
    Chain::Readings readings;
    f.publish = bestTime (kCalls, [&] (int i)
                          {
        readings.inputRms = (float) i;
        proc.meters.publish (readings); });
    return f;
}

Fixed fixed;

bool run (const Setting& s)
{
    solvane::SolvaneProcessor proc;
    proc.workspace.pro = s.pro;
    proc.workspace.showVoiceB = s.pro;
    set (proc, "amount", 0.8f);
    set (proc, "decay", 8.0f);
    if (s.pro)
    {
        set (proc, "voiceb", 3.0f);
        set (proc, "predelay", 40.0f);
        set (proc, "duck", 30.0f);
    }
    proc.prepareToPlay (kRate, s.prepared);
    Chain chain;
    chain.prepare (kRate, s.prepared);

    const int length = (int) kRate * 3 / s.host * s.host; // three seconds a pass
    const auto inL = signal (length, 1), inR = signal (length, 2);

    pass (proc, chain, s, inL, inR); // warm up
    std::vector<double> processor, bare;
    for (int round = 0; round < kPasses; ++round)
    {
        const auto t = pass (proc, chain, s, inL, inR);
        processor.push_back (t.processor);
        bare.push_back (t.chain);
    }
    const double p = *std::min_element (processor.begin(), processor.end());
    const double c = *std::min_element (bare.begin(), bare.end());
    const double blocks = (double) length / s.host;
    const double audio = length / kRate;
    const double measured = 100.0 * (p - c) / c;
    const int runs = (s.host + s.prepared - 1) / s.prepared;
    const double own = fixed.emptyBlock + fixed.meterBlock + runs * (2.0 * fixed.clockRead + fixed.publish);
    const double overhead = 100.0 * own / (c / blocks);
    std::printf ("%-24s %8.2f us %8.2f us %+7.2f %% %8.3f us %7.2f %% %7.1fx\n", s.name, 1e6 * p / blocks,
                 1e6 * c / blocks, measured, 1e6 * own, overhead, audio / p);
    return overhead < 5.0;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    fixed = measureFixed();
    std::printf ("processBlock against the bare chain, 48 kHz stereo, best of %d passes of 3 s\n", kPasses);
    std::printf ("the processor's own work: %.1f ns a block without the chain, %.1f ns the load meter's sums,\n"
                 "%.1f ns a clock reading, %.1f ns the published meters\n",
                 1e9 * fixed.emptyBlock, 1e9 * fixed.meterBlock, 1e9 * fixed.clockRead, 1e9 * fixed.publish);
    std::printf ("%-24s %11s %11s %9s %11s %9s %8s\n", "setting (per block)", "processor", "chain", "side by side",
                 "own work", "overhead", "realtime");
    const std::vector<Setting> settings { { "512, first row", 512, 512, false },
                                          { "512, PRO with voice B", 512, 512, true },
                                          { "host 1000 on 512, PRO", 512, 1000, true },
                                          { "64, first row", 64, 64, false } };
    bool within = true;
    for (const auto& s : settings)
        within = run (s) && within;
    std::printf ("overhead (own work over the chain's time) under 5 %% in every setting: %s\n", within ? "met" : "NOT met");
    return within ? 0 : 1;
}
