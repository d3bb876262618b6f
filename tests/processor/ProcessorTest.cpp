/*
 * Runs the processor through its public calls and checks what it passes to the signal chain and
 * what it sets up when built or prepared. The audio tests feed the same input and the same
 * ChainParams to a bare Chain and demand identical samples, so they test the processor's own work,
 * such as splitting blocks, spreading mono and swapping in the loop, and not the sound. Other
 * tests cover the PRO switch, bus layouts, the settings file that instances share, the search for
 * loop files and the update checker. Settings and sample folders outlive a single processor, so
 * tests that change them have to clear up.
 */
#include "ProcessorFixture.h"
#include "update/Card.h"

namespace solvane::tests
{
namespace
{
using solvane::SolvaneProcessor;
using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

TEST_F (ProcessorFixture, ChainParamsApplyTheRowsAndTheProSwitch)
{
    struct Case
    {
        const char* what;
        bool pro, showB, showBloom, showDuck, bypassOn;
        float predelay, bloom, voiceb, duck;
        float wantPredelay, wantBloom;
        int wantVoiceB;
        float wantDuck;
    };
    // The voiceb input is a choice index while the wanted value is in semitones: 3 selects +7. A
    // hidden control sends 0 for its own value and leaves the others alone; with PRO off all four
    // go to 0, whatever the show flags say.
    const std::vector<Case> cases {
        { "PRO off sends the defaults", false, true, true, true, false, 200, 150, 3, 50, 0, 0, 0, 0 },
        { "PRO on passes the row", true, true, true, true, false, 200, 150, 3, 50, 200, 150, 7, 50 },
        { "hidden bloom knob", true, true, false, true, false, 200, 150, 3, 50, 200, 0, 7, 50 },
        { "hidden voice-B row", true, false, true, true, false, 200, 150, 3, 50, 200, 150, 0, 50 },
        { "hidden duck knob", true, true, true, false, false, 200, 150, 3, 50, 200, 150, 7, 0 },
        { "everything hidden, PRO off", false, false, false, false, true, 200, 150, 3, 50, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto& w = proc->workspace;
        w.pro = c.pro;
        w.showVoiceB = c.showB;
        w.showBloom = c.showBloom;
        w.showDuck = c.showDuck;
        setBypass (c.bypassOn);
        set ("predelay", c.predelay);
        set ("bloom", c.bloom);
        set ("voiceb", c.voiceb);
        set ("duck", c.duck);
        set ("output", 6.0f);
        set ("decay", 7.0f);

        const auto p = proc->chainParams();
        EXPECT_EQ (p.predelay, c.wantPredelay) << c.what;
        EXPECT_EQ (p.bloom, c.wantBloom) << c.what;
        EXPECT_EQ (p.voiceB, c.wantVoiceB) << c.what;
        EXPECT_EQ (p.duck, c.wantDuck) << c.what;
        // Output also depends on PRO, but on none of the show flags: the rows with a hidden
        // control still expect 6.
        EXPECT_EQ (p.output, c.pro ? 6.0f : 0.0f) << c.what;
        EXPECT_FLOAT_EQ (p.decay, 7.0f) << c.what; // the first row always passes
        // Bypass gets through with PRO off too, as the last row shows.
        EXPECT_EQ (p.bypass, c.bypassOn) << c.what;
    }
}

// The processor against a bare chain given the same record in runs of the prepared size.
struct AgainstChain : ProcessorFixture
{
    // Carries state from one block to the next, so it has to be prepared like the processor and
    // given the same blocks in the same order; one skipped block could make later ones differ.
    Chain bare;
    void prepareBoth (int block)
    {
        proc->prepareToPlay (48000.0, block);
        bare.prepare (48000.0, block);
    }
    // Processes b in place, in runs of at most block samples, the way the processor is expected to
    // cut a long host block.
    void runBare (juce::AudioBuffer<float>& b, const ChainParams& p, int block, bool mono = false)
    {
        for (int offset = 0; offset < b.getNumSamples(); offset += block)
        {
            const int n = std::min (block, b.getNumSamples() - offset);
            bare.process (p, b.getWritePointer (0) + offset, mono ? nullptr : b.getWritePointer (1) + offset, n);
        }
    }
    // Compares bit for bit and counts the differences, so a mismatch gives one failure and not one
    // per sample. A NaN counts as different even from another NaN. Both buffers need two channels.
    static void expectSame (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const char* what)
    {
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        int differences = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                differences += a.getSample (c, i) != b.getSample (c, i);
        EXPECT_EQ (differences, 0) << what;
    }
};

TEST_F (AgainstChain, ALongHostBlockRunsInPiecesOfThePreparedSize)
{
    set ("amount", 0.9f);
    set ("mix", 70.0f);
    // Voice B reaches the chain only with PRO on and its row shown; index 4 below is +12.
    proc->workspace.pro = true;
    proc->workspace.showVoiceB = true;
    set ("voiceb", 4.0f);
    prepareBoth (512);

    juce::MidiBuffer midi;
    // Several rounds with different input, so that state carried from one block to the next is
    // compared as well.
    for (int round = 0; round < 3; ++round)
    {
        juce::AudioBuffer<float> viaProcessor (2, 1000), viaChain (2, 1000);
        fill (viaProcessor, round + 1);
        viaChain.makeCopyOf (viaProcessor);
        proc->processBlock (viaProcessor, midi);
        runBare (viaChain, proc->chainParams(), 512); // 512 + 488
        expectSame (viaProcessor, viaChain, "1000 after 512");

        // The meters hold the readings of the last run.
        const auto& r = bare.readings();
        EXPECT_EQ (proc->meters.inputRms.load(), r.inputRms);
        EXPECT_EQ (proc->meters.wetRms.load(), r.wetRms);
        EXPECT_EQ (proc->meters.engineRmsA.load(), r.engineRmsA);
        EXPECT_EQ (proc->meters.engineRmsB.load(), r.engineRmsB);
        EXPECT_EQ (proc->meters.duckDb.load(), r.duckDb);
        EXPECT_EQ (proc->meters.grainRms.load(), r.grainRms);
        EXPECT_EQ (proc->meters.frozen.load(), r.frozen);
    }
    EXPECT_GT (proc->meters.inputRms.load(), 0.0f);
    EXPECT_GT (proc->loadMeter.total(), 0.0f);
    // The load meter keeps the prepared size, not the 1000 samples the host sent.
    EXPECT_EQ (proc->loadMeter.blockSize.load(), 512);
}

TEST_F (AgainstChain, AMonoInputIsHeardOnBothSides)
{
    auto layout = proc->getBusesLayout();
    // The layout has to change before prepareBoth, so that the processor is prepared with one
    // input channel.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (proc->setBusesLayout (layout));
    ASSERT_EQ (proc->getTotalNumInputChannels(), 1);
    prepareBoth (256);

    juce::AudioBuffer<float> viaProcessor (2, 256), viaChain (2, 256);
    fill (viaProcessor);
    viaProcessor.clear (1, 0, 256); // whatever the host leaves in the second channel
    viaChain.makeCopyOf (viaProcessor);
    // The bare chain gets the mono signal on both sides, so the processor must overwrite its
    // cleared second channel before running its own chain.
    viaChain.copyFrom (1, 0, viaChain, 0, 0, 256);
    juce::MidiBuffer midi;
    proc->processBlock (viaProcessor, midi);
    runBare (viaChain, proc->chainParams(), 256);
    expectSame (viaProcessor, viaChain, "mono input");
}

TEST_F (AgainstChain, AnAuditionLoopReplacesTheInputUnlessItsLockIsBusy)
{
    prepareBoth (128);
    auto& loop = proc->loop;
    {
        juce::AudioBuffer<float> l (1, 300);
        fill (l, 5);
        // The buffer is swapped under the lock that processBlock tries before it reads the loop.
        // The inner scope frees it again; otherwise the first block below would find it busy.
        const juce::SpinLock::ScopedLockType held (loop.lock);
        loop.buffer = l;
        loop.name = "made";
    }
    loop.playing = true;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> viaProcessor (2, 128), viaChain (2, 128);
    fill (viaProcessor);
    // The expected input is the start of the loop on both channels. Preparing has put the position
    // at 0, and 300 samples are enough for one block of 128 without wrapping.
    for (int i = 0; i < 128; ++i)
        for (int c = 0; c < 2; ++c)
            viaChain.setSample (c, i, loop.buffer.getSample (0, i));
    proc->processBlock (viaProcessor, midi);
    runBare (viaChain, proc->chainParams(), 128);
    expectSame (viaProcessor, viaChain, "loop in place of the input");
    EXPECT_EQ (loop.position, 128.0);

    {
        // JUCE's SpinLock is not re-entrant, so holding it on this same thread is enough to make
        // it busy. A processBlock that waited for it would never return here.
        const juce::SpinLock::ScopedLockType held (loop.lock); // the message thread is inside
        fill (viaProcessor);
        viaChain.makeCopyOf (viaProcessor);
        proc->processBlock (viaProcessor, midi);
    }
    runBare (viaChain, proc->chainParams(), 128);
    expectSame (viaProcessor, viaChain, "live input while the loop is locked");
    // The position stays where the first block left it: a block that misses the lock plays the
    // live input and does not skip part of the loop.
    EXPECT_EQ (loop.position, 128.0);
}

TEST_F (ProcessorFixture, BeforePrepareEveryBlockIsSilenceAndTheMeterIsUntouched)
{
    juce::AudioBuffer<float> b (2, 512);
    // The block starts with signal, so silence afterwards can only be the processor's doing.
    fill (b);
    juce::MidiBuffer midi;
    proc->processBlock (b, midi);
    EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (proc->loadMeter.total(), 0.0f);
    EXPECT_EQ (proc->loadMeter.historyIndex.load(), 0);
}

TEST_F (ProcessorFixture, PrepareResetsTheMetersAndTheLoopPosition)
{
    // A block size of 0 is raised to 1.
    proc->prepareToPlay (44100.0, 0);
    EXPECT_EQ (proc->preparedBlockSize(), 1);
    // Leaves a stale position and reading behind, so that the next prepare has something to reset.
    proc->loop.position = 33.0;
    proc->meters.inputRms = 0.5f;
    proc->prepareToPlay (0.0, 256);
    EXPECT_EQ (proc->loop.position, 0.0);
    // With a rate of 0 the loop falls back to 48000, while the load meter below is given the 0 as
    // it came.
    EXPECT_EQ (proc->loop.hostRate, 48000.0);
    EXPECT_EQ (proc->meters.inputRms.load(), 0.0f);
    EXPECT_EQ (proc->loadMeter.sampleRate.load(), 0.0);
}

TEST_F (ProcessorFixture, TailFormatAndIdentity)
{
    // Both checks fit 2.5 times the decay plus 0.5 s: the default decay of 4 s gives 10.5, and 10
    // s gives 25.5.
    EXPECT_NEAR (proc->getTailLengthSeconds(), 10.5, 1e-5);
    set ("decay", 10.0f);
    EXPECT_NEAR (proc->getTailLengthSeconds(), 25.5, 1e-5);
    EXPECT_EQ (proc->getName(), "Solvane");
    EXPECT_EQ (proc->getBypassParameter(), proc->bypass);
    // The 15 parameters with a slot, plus the bypass.
    EXPECT_EQ (proc->getParameters().size(), 16);
    EXPECT_FALSE (proc->acceptsMidi());
    EXPECT_EQ (proc->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc->getBus (false, 0)->getName(), "Output");

    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
    };
    const std::vector<Case> cases { { juce::AudioProcessor::wrapperType_Undefined, "CLAP" },
                                    { juce::AudioProcessor::wrapperType_VST3, "VST3" },
                                    { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
                                    { juce::AudioProcessor::wrapperType_AudioUnitv3, "AUv3" },
                                    { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
                                    { juce::AudioProcessor::wrapperType_LV2, "LV2" } };
    for (const auto& c : cases)
    {
        // The constructor picks up the type, so it must be set before p is built. An undefined
        // wrapper is reported as CLAP.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        SolvaneProcessor p;
        EXPECT_EQ (p.pluginFormat(), c.name);
    }
    // The setting outlasts the loop, so it is put back for processors built later on this thread.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
}

TEST_F (ProcessorFixture, BusLayoutsNeedAStereoOutputAndAnInput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool ok;
    };
    // The output has to be stereo; the input may be mono or stereo, but neither absent nor wider.
    const std::vector<Case> cases { { "stereo", Set::stereo(), Set::stereo(), true },
                                    { "mono in", Set::mono(), Set::stereo(), true },
                                    { "mono out", Set::mono(), Set::mono(), false },
                                    { "no input", Set::disabled(), Set::stereo(), false },
                                    { "surround out", Set::stereo(), Set::create5point1(), false },
                                    { "surround in", Set::create5point1(), Set::stereo(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Only asks, without applying the layout, so no case affects the next.
        EXPECT_EQ (proc->checkBusesLayoutSupported (layout), c.ok) << c.what;
    }
}

TEST_F (ProcessorFixture, ProcessorsShareOneSettingsFile)
{
    SolvaneProcessor second;
    // Compares the pointers: both processors hold the same object, which is why the value set
    // below is seen at once, without a save or reload.
    EXPECT_EQ (proc->settings->file.get(), second.settings->file.get());
    second.settings->file->setValue ("zoom", 1.5);
    EXPECT_DOUBLE_EQ (proc->settings->file->getDoubleValue ("zoom"), 1.5);
    // The file outlives this test, so the key is taken out again.
    proc->settings->file->removeValue ("zoom");
}

TEST_F (ProcessorFixture, LoopFilesAreFoundInTheSampleFoldersAtConstruction)
{
    const auto folder = juce::File (homeFolder());
    // These files are empty, so they are listed for their name and place, not their content. On a
    // file system that ignores case the two sample folders are one, and each file must still
    // appear just once.
    folder.getChildFile ("Samples/Ombrel/b.wav").create();
    folder.getChildFile ("samples/Solvane/a 10.wav").create();
    folder.getChildFile ("samples/Solvane/a 9.flac").create();
    SolvaneProcessor p;
    juce::StringArray names;
    for (const auto& f : p.loopFiles)
        names.add (f.getFileName());
    // Numbers in names sort by value: plain character order would put "a 10" before "a 9".
    EXPECT_EQ (names.joinIntoString ("|"), "a 9.flac|a 10.wav|b.wav");
    EXPECT_TRUE (proc->loopFiles.isEmpty()); // built before the files existed
    folder.getChildFile ("samples").deleteRecursively();
    folder.getChildFile ("Samples").deleteRecursively();
}
TEST_F (ProcessorFixture, TheUpdateCheckerAsksTheSiteAndRemembersInTheSharedFile)
{
    const auto& c = proc->updateChecker.config;
    // The version is kept with its leading v, which the request's v parameter leaves out.
    EXPECT_EQ (c.version, "v0.1.4");
    EXPECT_EQ (c.appName, "Solvane");
    EXPECT_EQ (c.productPage, juce::String (std::string (solvane::kCard.page)));
    EXPECT_EQ (proc->updateChecker.requestUrl(), "https://" + juce::String (std::string (solvane::kSiteHost)) + "/api/latest?product=solvane&v=0.1.4");
    // An ASSERT because the next line calls it, and an empty function cannot be called.
    ASSERT_TRUE (c.settings);
    EXPECT_EQ (c.settings(), proc->settings->file.get());

    // A newer version seen earlier is still offered by a new instance; the running one is not.
    proc->settings->file->setValue ("updateLastSeenLatest", "0.1.5");
    EXPECT_TRUE (SolvaneProcessor().updateChecker.updateAvailable());
    proc->settings->file->setValue ("updateLastSeenLatest", "0.1.4");
    proc->settings->file->saveIfNeeded();
    // Building an instance is what drops the remembered version once it is no newer than the
    // running one. The key is looked up through proc, as the file is shared.
    SolvaneProcessor other;
    EXPECT_FALSE (proc->settings->file->containsKey ("updateLastSeenLatest"));
}
} // namespace
} // namespace solvane::tests
