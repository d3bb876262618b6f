// processBlock on the audio thread: no allocation, no lock that could make it wait,
// counted by the program's replaced operator new (tests/support).
#include "ProcessorFixture.h"
#include "support/AllocationCounter.h"

#include <future>

namespace solvane::tests
{
namespace
{

TEST (AllocationCounter, SeesAnAllocation)
{
    AllocationCounter counter;
    int* volatile p = new int (3); // volatile: the pair may not be elided
    delete p;
    std::vector<float> v (10);
    EXPECT_EQ (counter.count(), 2);
}

TEST_F (ProcessorFixture, ProcessBlockAllocatesNothing)
{
    // A loop to audition, so the loop road runs too.
    {
        juce::AudioBuffer<float> l (2, 5000);
        fill (l, 3);
        const juce::SpinLock::ScopedLockType held (proc->loop.lock);
        proc->loop.buffer = l;
        proc->loop.fileRate = 44100.0;
    }
    proc->prepareToPlay (48000.0, 512);

    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        int channels, length;
    };
    const std::vector<Case> cases {
        { "plain", [] {}, 2, 512 },
        { "longer than prepared", [] {}, 2, 1000 },
        { "PRO on, voice B", [&]
          { proc->workspace.pro = true; proc->workspace.showVoiceB = true; set ("voiceb", 2.0f); },
          2, 700 },
        { "freeze", [&]
          { set ("freeze", 1.0f); },
          2, 512 },
        { "freeze released", [&]
          { set ("freeze", 0.0f); },
          2, 512 },
        { "duck", [&]
          { set ("duck", 80.0f); },
          2, 333 },
        { "loop playing", [&]
          { proc->loop.playing = true; },
          2, 1024 },
        { "bypass", [&]
          { setBypass (true); },
          2, 512 },
        { "one channel buffer", [] {}, 1, 512 },
        { "empty block", [] {}, 2, 0 },
    };

    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        c.setUp();
        juce::AudioBuffer<float> b (c.channels, std::max (c.length, 1));
        b.setSize (c.channels, c.length, false, false, true);
        fill (b);
        // The first block after a change is counted: that is where a lazy resize would show.
        AllocationCounter counter;
        proc->processBlock (b, midi);
        EXPECT_EQ (counter.count(), 0) << c.what;
    }
}

TEST_F (ProcessorFixture, ProcessBlockNeverWaitsForTheLoopLock)
{
    {
        juce::AudioBuffer<float> l (1, 64);
        fill (l);
        const juce::SpinLock::ScopedLockType held (proc->loop.lock);
        proc->loop.buffer = l;
    }
    proc->prepareToPlay (48000.0, 256);
    proc->loop.playing = true;

    const juce::SpinLock::ScopedLockType held (proc->loop.lock); // held for the whole test
    auto audio = std::async (std::launch::async, [this]
                             {
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < 50; ++i)
        {
            fill (b);
            proc->processBlock (b, midi);
        }
        return true; });
    ASSERT_EQ (audio.wait_for (std::chrono::seconds (20)), std::future_status::ready);
    EXPECT_TRUE (audio.get());
}
} // namespace
} // namespace solvane::tests
