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

        const auto t0 = Clock::now();
        proc.processBlock (a, midi);
        const auto t1 = Clock::now();
        for (int offset = 0; offset < s.host; offset += s.prepared)
        {
            const int n = std::min (s.prepared, s.host - offset);
            chain.process (params, b.getWritePointer (0) + offset, b.getWritePointer (1) + offset, n);
        }
        const auto t2 = Clock::now();
        t.processor += std::chrono::duration<double> (t1 - t0).count();
        t.chain += std::chrono::duration<double> (t2 - t1).count();
    }
    return t;
}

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

    const int length = (int) kRate * 10 / s.host * s.host; // ten seconds a pass
    const auto inL = signal (length, 1), inR = signal (length, 2);

    pass (proc, chain, s, inL, inR); // warm up
    std::vector<double> processor, bare;
    for (int round = 0; round < 5; ++round)
    {
        const auto t = pass (proc, chain, s, inL, inR);
        processor.push_back (t.processor);
        bare.push_back (t.chain);
    }
    const double p = *std::min_element (processor.begin(), processor.end());
    const double c = *std::min_element (bare.begin(), bare.end());
    const double blocks = (double) length / s.host;
    const double audio = length / kRate;
    const double overhead = 100.0 * (p - c) / c;
    std::printf ("%-28s %8.2f us/block %8.2f us/block %7.1fx %7.1fx %+7.2f %%\n", s.name, 1e6 * p / blocks,
                 1e6 * c / blocks, audio / p, audio / c, overhead);
    return overhead < 5.0;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("processBlock against the bare chain, 48 kHz stereo, best of 5 passes of 10 s\n");
    std::printf ("%-28s %17s %17s %8s %8s %9s\n", "setting", "processor", "chain", "rt proc", "rt chain", "overhead");
    const std::vector<Setting> settings { { "512, first row", 512, 512, false },
                                          { "512, PRO with voice B", 512, 512, true },
                                          { "host 1000 on 512, PRO", 512, 1000, true },
                                          { "64, first row", 64, 64, false } };
    bool within = true;
    for (const auto& s : settings)
        within = run (s) && within;
    std::printf ("overhead target: under 5 %% in every setting: %s\n", within ? "met" : "NOT met");
    return within ? 0 : 1;
}
