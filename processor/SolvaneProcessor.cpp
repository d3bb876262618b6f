/*
 * Runs the effect for the host and keeps its settings, timing and meter readings in step. The
 * constructor binds the parameters and starts the update checker on the shared settings file.
 * prepareToPlay must run before processBlock gives any sound, because it sets the rate and the run
 * length that the chain loop steps by. The parameter tree and the workspace's switches meet in
 * chainParams, whose result drives the chain, while levels and timings go out through the meters
 * and the load meter.
 */
#include "processor/SolvaneProcessor.h"

#include "processor/Creation.h"
#include "update/Card.h"

#include <algorithm>
#include <chrono>

namespace solvane
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
using Clock = std::chrono::steady_clock;

// Counts whole nanoseconds before dividing, so 1,500,000 ns gives 0.0015 s. The clock is steady,
// so the result is not negative when b was taken after a.
double secondsBetween (Clock::time_point a, Clock::time_point b)
{
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (b - a).count() / 1e9;
}
} // namespace

// The stores are separate, so a reader on another thread may see some levels from one run and the
// rest from the next.
void SolvaneProcessor::Meters::publish (const tarnwick::space::solvane::Chain::Readings& r) noexcept
{
    inputRms.store (r.inputRms, kRelaxed);
    wetRms.store (r.wetRms, kRelaxed);
    engineRmsA.store (r.engineRmsA, kRelaxed);
    engineRmsB.store (r.engineRmsB, kRelaxed);
    duckDb.store (r.duckDb, kRelaxed);
    grainRms.store (r.grainRms, kRelaxed);
    frozen.store (r.frozen, kRelaxed);
}

void SolvaneProcessor::Meters::clear() noexcept
{
    publish ({});
}

namespace
{
// The product's update check: site mode from the card, remembering in the shared settings file.
tarnwick::appkit::UpdateChecker::Config updateConfig (juce::PropertiesFile* file)
{
    // The lambdas below capture the file as a plain pointer, so it must outlive the checker;
    // `settings` is declared before `updateChecker` and is therefore destroyed after it. A null
    // file, or one of another type, fails the cast and gets no reload hook.
    auto c = tarnwick::appkit::updateConfigFor (kCard, kVersion);
    c.settings = [file]
    { return file; };
    // Other processes share the file: read again under their lock, waited for only so long.
    if (auto* shared = dynamic_cast<SharedPropertiesFile*> (file))
        c.reloadSettings = [shared] (juce::PropertiesFile&)
        { shared->reloadShared(); };
    return c;
}
} // namespace

SolvaneProcessor::SolvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Solvane", params::layout()),
      workspace (*this, apvts),
      updateChecker (updateConfig (settings->file.get()))
{
    raw.bind (apvts);
    // The bypass is added to the processor directly and not through the tree, so chainParams reads
    // it separately. addParameter takes ownership, and `bypass` only points at it.
    auto made = params::makeBypass();
    bypass = made.get();
    addParameter (made.release());
    loopFiles = tarnwick::appkit::LoopPlayer::find (loopFolders());
}

SolvaneProcessor::~SolvaneProcessor() = default;

const juce::String SolvaneProcessor::getName() const { return "Solvane"; }

void SolvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // At least 1, because processBlock advances by this length and a run of 0 samples would never
    // end its loop.
    blockSize = std::max (1, samplesPerBlock);
    // The chain replaces a rate it cannot run at itself; the loop steps at the same rate.
    chain.prepare (sampleRate, blockSize);
    loadMeter.prepare (sampleRate, blockSize);
    {
        // Rate and position change under one lock, so code that also takes it cannot see the new
        // rate with the old position.
        const juce::SpinLock::ScopedLockType held (loop.lock);
        loop.hostRate = tarnwick::space::solvane::Chain::usableRate (sampleRate);
        loop.position = 0.0;
    }
    meters.clear();
    prepared = true;
}

// `prepared` stays true here, so a later processBlock still runs the chain as last prepared.
void SolvaneProcessor::releaseResources() {}

tarnwick::space::solvane::ChainParams SolvaneProcessor::chainParams() const
{
    // The changes below touch only this copy, so the tree keeps the user's values for when a
    // switch is turned on again.
    auto p = raw.read();

    if (! workspace.showVoiceB.load (kRelaxed))
        p.voiceB = 0;
    if (! workspace.showBloom.load (kRelaxed))
        p.bloom = 0.0f;
    if (! workspace.showDuck.load (kRelaxed))
        p.duck = 0.0f;

    // This comes after the hidden rows are zeroed, so with PRO off voiceB, bloom and duck take
    // their defaults whether shown or hidden.
    if (! workspace.pro.load (kRelaxed))
    {
        const auto& d = raw.defaults;
        p.output = d.output;
        p.predelay = d.predelay;
        p.bloom = d.bloom;
        p.density = d.density;
        p.mod = d.mod;
        p.lowcut = d.lowcut;
        p.voiceB = d.voiceB;
        p.voiceBLevel = d.voiceBLevel;
        p.duck = d.duck;
    }

    p.bypass = bypass != nullptr && bypass->get(); // the value is at least 0.5
    return p;
}

void SolvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto t0 = Clock::now();

    const int channels = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();

    if (! prepared || outs == 0 || channels == 0)
    {
        buffer.clear();
        return;
    }

    // Without an input the buffer may hold leftovers, so it is silenced. With a mono input only
    // channel 0 carries signal, so it is copied to the right.
    if (ins == 0)
        buffer.clear();
    else if (ins == 1 && channels > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, length);

    if (length > 0 && loop.playing.load (kRelaxed))
        loop.render (buffer);

    // Read once per block, so all runs of the block share the same values.
    const auto p = chainParams();
    float* left = buffer.getWritePointer (0);
    float* right = channels >= 2 && outs >= 2 ? buffer.getWritePointer (1) : nullptr;

    double chainSeconds = 0.0;
    for (int offset = 0; offset < length;)
    {
        // With a prepared size of 512, a block of 1200 samples runs as 512, 512 and 176.
        const int n = std::min (length - offset, blockSize);
        const auto t1 = Clock::now();
        chain.process (p, left + offset, right != nullptr ? right + offset : nullptr, n);
        const auto t2 = Clock::now();
        chainSeconds += secondsBetween (t1, t2);
        meters.publish (chain.readings());
        offset += n;
    }

    for (int ch = 2; ch < std::min (outs, channels); ++ch)
        buffer.clear (ch, 0, length);

    const double wall = secondsBetween (t0, Clock::now());
    // The second stage is the time spent outside the chain: 1.0 ms in all with 0.7 ms in the chain
    // leaves 0.3 ms. The clamp keeps rounding from making it negative.
    const double stages[2] = { chainSeconds, std::max (wall - chainSeconds, 0.0) };
    loadMeter.block (stages, wall, length);
}

double SolvaneProcessor::getTailLengthSeconds() const
{
    const auto* decay = raw.values[(size_t) params::slotOf ("decay")];
    // A decay of 4 gives a tail of 10.5 seconds.
    return decay != nullptr ? decay->load (kRelaxed) * 2.5 + 0.5 : 0.5;
}

bool SolvaneProcessor::acceptsMidi() const { return false; }
bool SolvaneProcessor::producesMidi() const { return false; }
juce::AudioProcessorParameter* SolvaneProcessor::getBypassParameter() const { return bypass; }

// The product's editor replaces JUCE's generic one when it exists.
std::function<juce::AudioProcessorEditor*(SolvaneProcessor&)> SolvaneProcessor::editorFactory;

juce::AudioProcessorEditor* SolvaneProcessor::createEditor() { return editorFactory ? editorFactory (*this) : nullptr; }
bool SolvaneProcessor::hasEditor() const { return editorFactory != nullptr; }

int SolvaneProcessor::getNumPrograms() { return 1; }
int SolvaneProcessor::getCurrentProgram() { return 0; }
void SolvaneProcessor::setCurrentProgram (int) {}
const juce::String SolvaneProcessor::getProgramName (int) { return {}; }
void SolvaneProcessor::changeProgramName (int, const juce::String&) {}

void SolvaneProcessor::getStateInformation (juce::MemoryBlock& destData) { workspace.save (destData); }
void SolvaneProcessor::setStateInformation (const void* data, int sizeInBytes) { workspace.restore (data, sizeInBytes); }

bool SolvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A disabled input matches neither set and is refused.
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::String SolvaneProcessor::pluginFormat() const
{
    switch (wrapperType)
    {
        // An instance created with no wrapper type set also reports this name.
        case wrapperType_Undefined: return "CLAP";
        case wrapperType_VST3: return "VST3";
        case wrapperType_AudioUnit: return "AU";
        case wrapperType_AudioUnitv3: return "AUv3";
        case wrapperType_Standalone: return "Standalone";
        default: return getWrapperTypeDescription (wrapperType);
    }
}

juce::Array<juce::File> SolvaneProcessor::loopFolders()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Array<juce::File> folders;
    // Both spellings are listed because some file systems distinguish case. Folders are added
    // without checking that they exist.
    for (const char* sub : { "samples/Solvane", "Samples/Solvane", "tarnwick/Solvane", "Tarnwick/Solvane",
                             "samples/Ombrel", "Samples/Ombrel" })
        folders.add (home.getChildFile (sub));
    return folders;
}
} // namespace solvane
