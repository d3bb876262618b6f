/*
 * Saves, restores and changes the plug-in's whole state, keeping a copy of the compare history
 * that threads other than the message thread can read. A 10 Hz timer ticks the history and
 * refreshes that copy, the envelope; a save combines it with the current parameters and flags. A
 * restore publishes its bytes and flags under stateLock, then lands on the message thread, at once
 * or through a queued call. Until every begun restore has landed, saves hand back the newest
 * restore's bytes and the envelope stays frozen.
 */
#include "processor/Workspace.h"

#include "processor/Params.h"
#include "processor/Presets.h"
#include "processor/StateInput.h"

namespace solvane
{
using tarnwick::appkit::CompareHistory;

// These strings are the names written into saved states, so renaming one makes existing sessions
// lose that value, or be refused in the case of the root.
const juce::Identifier Workspace::kRoot ("SolvaneState");
const juce::Identifier Workspace::kVersion ("version");
const juce::Identifier Workspace::kPreset ("preset");
const juce::Identifier Workspace::kPresetIndex ("presetIndex");
const juce::Identifier Workspace::kBypass ("bypass");
const juce::Identifier Workspace::kShowB ("showVoiceB");
const juce::Identifier Workspace::kShowBloom ("showBloom");
const juce::Identifier Workspace::kShowDuck ("showDuck");
const juce::Identifier Workspace::kPro ("pro");

namespace
{
// The names under which JUCE's AudioProcessorValueTreeState stores each parameter in its tree;
// they have to match JUCE's spelling.
const juce::Identifier kParam ("PARAM");
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

float defaultOf (const juce::RangedAudioParameter& p)
{
    // getDefaultValue() is normalised to 0..1; the result here is in the parameter's own units, as
    // raw values and preset values are.
    return p.convertFrom0to1 (p.getDefaultValue());
}
} // namespace

Workspace::Workspace (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : history (
        CompareHistory::Mode::perRegister,
        [s = &state]
        { return s->copyState(); },
        [s = &state] (const juce::ValueTree& t)
        {
            // A register's tree reaches the parameters only with every value in range.
            auto copy = t.createCopy();
            // A ValueTree is a shared handle, so clamping works on a copy and leaves the history's
            // stored register as it was.
            state_input::clampParameters (copy, *s);
            s->replaceState (copy);
        },
        { 4, 64, 4 }),
      processor (owner),
      tree (state)
{
    history.onReason = [this] (CompareHistory::Reason)
    {
        ++revision;
        if (onChange)
            onChange();
    };
    // A commit changes the revision only; onChange is not called for it.
    history.onCommit = [this]
    { ++revision; };

    // Made here, on the message thread, so that restores on other threads only share it.
    const juce::WeakReference<Workspace> made (this);

    // Fills the envelope before the constructor ends, so that a save from another thread finds a
    // complete tree even before the first timer tick.
    refreshEnvelope();
    startTimerHz (10);
}

Workspace::~Workspace()
{
    stopTimer();
    // Landings still queued hold weak references; once cleared, they find null and do nothing.
    masterReference.clear();
}

void Workspace::timerCallback()
{
    history.tick();
    refreshEnvelope();
}

juce::ValueTree Workspace::envelopeNow() const
{
    juce::ValueTree root (kRoot);
    root.setProperty (kVersion, 1, nullptr);
    root.appendChild (history.toTree(), nullptr);
    return root;
}

void Workspace::refreshEnvelope()
{
    auto fresh = envelopeNow();
    const juce::ScopedLock sl (stateLock);
    // While a restore is pending the history still holds the registers from before it, and storing
    // them would bring the old state back into saves.
    if (pendingRestores == 0)
        envelope = fresh;
}

void Workspace::save (juce::MemoryBlock& dest)
{
    // The history is read on the message thread only. Other threads use the last envelope,
    // normally at most about 100 ms old.
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshEnvelope();

    juce::ValueTree root;
    {
        const juce::ScopedLock sl (stateLock);
        if (pendingRestores > 0)
        {
            // The restored registers are not in the history yet, so the bytes are returned exactly
            // as they came in.
            dest = pendingBytes;
            return;
        }
        // A deep copy, since the edits below would otherwise change the shared envelope outside
        // the lock.
        root = envelope.createCopy();
    }

    for (auto child : root)
    {
        auto live = child.getChildWithName (CompareHistory::kLive);
        if (live.isValid())
        {
            // The live entry may be older than the last parameter change, so its content is
            // replaced by the parameters as they are now.
            live.removeAllChildren (nullptr);
            live.appendChild (tree.copyState(), nullptr);
        }
    }
    if (auto* b = processor.getBypassParameter())
        root.setProperty (kBypass, b->getValue() >= 0.5f, nullptr);
    root.setProperty (kShowB, showVoiceB.load(), nullptr);
    root.setProperty (kShowBloom, showBloom.load(), nullptr);
    root.setProperty (kShowDuck, showDuck.load(), nullptr);
    root.setProperty (kPro, pro.load(), nullptr);

    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

Workspace::Restore Workspace::restore (const void* data, int size)
{
    auto xml = state_input::read (data, size);
    if (xml == nullptr)
        return Restore::kUnreadable;
    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.hasType (kRoot))
        return Restore::kWrongRoot;
    // A damaged or hostile value lands as the parameter's default, never as NaN or beyond its
    // range, in the live state and in every register alike.
    state_input::clampParameters (state, tree);

    // The compare trees are offered in order until one is accepted; a newer schema's tree is
    // applied on the way but not accepted.
    auto result = Restore::kFlagsOnly;
    // With a newer-schema tree followed by a readable current one, the result goes from kFlagsOnly
    // to kNewerSchema and ends as kAccepted.
    for (const auto& child : state)
    {
        if (! CompareHistory::readable (child))
            continue;
        if (! CompareHistory::newerSchema (child))
        {
            result = Restore::kAccepted;
            break;
        }
        result = Restore::kNewerSchema;
    }

    juce::uint64 serial = 0;
    {
        const juce::ScopedLock sl (stateLock);
        serial = ++restoresBegun;
        pendingBytes.replaceAll (data, (size_t) size);
        // Raised before any parameter changes, so a save during the restore returns the new bytes
        // and not a mixture.
        ++pendingRestores;
        // Set under the lock so that the flags of concurrent restores end in their order.
        showVoiceB = (bool) state.getProperty (kShowB, false);
        showBloom = (bool) state.getProperty (kShowBloom, true);
        showDuck = (bool) state.getProperty (kShowDuck, true);
        if (state.hasProperty (kPro))
            pro = (bool) state.getProperty (kPro);
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        land (state, serial);
    }
    else
    {
        // The parameters are in effect for the very next audio block (an offline render started
        // right after a restore hears the restored settings); the registers and the change
        // hook follow on the message thread.
        for (const auto& child : state)
            if (CompareHistory::readable (child))
            {
                state_input::setParameters (child.getChildWithName (CompareHistory::kLive).getChild (0), tree);
                if (! CompareHistory::newerSchema (child))
                    break;
            }
        // Must follow the parameter writes above, because it reads their new values.
        if (! state.hasProperty (kPro))
            pro = proFromParameters();
        setBypass ((bool) state.getProperty (kBypass, false));

        juce::WeakReference<Workspace> weak (this);
        juce::MessageManager::callAsync ([weak, state, serial]
                                         {
            if (auto* w = weak.get())
                w->land (state, serial); });
    }
    return result;
}

bool Workspace::proFromParameters() const
{
    for (const char* id : params::kProIds)
    {
        auto* p = tree.getParameter (id);
        auto* raw = tree.getRawParameterValue (id);
        // Both sides are in the parameter's own units; one PRO parameter off its default is
        // enough.
        if (p != nullptr && raw != nullptr && raw->load() != defaultOf (*p))
            return true;
    }
    return false;
}

void Workspace::setBypass (bool on)
{
    auto* b = processor.getBypassParameter();
    // Skips the host notification when the value already matches.
    if (b != nullptr && b->getValue() != (on ? 1.0f : 0.0f))
        b->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void Workspace::land (const juce::ValueTree& state, juce::uint64 serial)
{
    // If restore 2 lands before restore 1, newestLanded is 2 and 1 > 2 fails, so the older one
    // changes nothing.
    const bool current = serial > newestLanded;
    if (current)
    {
        newestLanded = serial;
        for (const auto& child : state)
            if (history.fromTree (child))
                break;

        const bool wasPro = pro.load();
        pro = state.hasProperty (kPro) ? (bool) state.getProperty (kPro) : proFromParameters();
        if (pro.load() != wasPro)
            ++revision;

        setBypass ((bool) state.getProperty (kBypass, false));
    }

    {
        const juce::ScopedLock sl (stateLock);
        // Dropped landings count down too; otherwise the count would never return to zero and
        // saves would keep returning pendingBytes.
        --pendingRestores;
    }

    if (current)
        ++revision;
    // Has to come after the count goes down, or the envelope would not be replaced.
    refreshEnvelope();
    if (current && onChange)
        onChange();
}

int Workspace::numFactory()
{
    return (int) presets::kFactory.size();
}

juce::String Workspace::factoryName (int i)
{
    return i >= 0 && i < numFactory() ? juce::String (presets::kFactory[(size_t) i].name) : juce::String();
}

void Workspace::loadFactory (int i)
{
    if (i < 0 || i >= numFactory() || gestureDepth > 0)
        return;
    const auto& preset = presets::kFactory[(size_t) i];

    auto state = tree.copyState();
    for (auto child : state)
    {
        if (! child.hasType (kParam))
            continue;
        const auto id = child.getProperty (kId).toString();
        // A parameter the preset doesn't list goes to its default, so nothing of the previous
        // sound remains in it.
        if (auto* p = tree.getParameter (id))
            child.setProperty (kValue, preset.valueOf (id.toStdString()).value_or (defaultOf (*p)), nullptr);
    }
    // Name and index travel inside the state tree, so they are replaced together with the
    // parameters.
    state.setProperty (kPreset, juce::String (preset.name), nullptr);
    state.setProperty (kPresetIndex, i, nullptr);

    // A preset that uses voice B reveals its row, but no preset hides it; exchange returns the old
    // value, so the revision rises only on a real change.
    if (preset.valueOf ("voiceb").value_or (0.0f) != 0.0f && ! showVoiceB.exchange (true))
        ++revision;

    for (const char* id : params::kProIds)
    {
        const float fallback = params::kSpecs[(size_t) params::slotOf (id)].defaultValue;
        if (preset.valueOf (id).value_or (fallback) != fallback)
        {
            if (! pro.exchange (true))
                ++revision;
            break;
        }
    }

    if (history.isBusy())
        return;
    history.closeGesture();
    history.applyEditImpl (history.active, state, CompareHistory::Reason::applied, "Preset " + juce::String (preset.name));
}

juce::String Workspace::currentPreset() const
{
    return tree.state.getProperty (kPreset, "Default").toString();
}

int Workspace::currentFactory() const
{
    // Without a stored index this gives 0, the first factory preset.
    return tree.state.getProperty (kPresetIndex, 0);
}

bool Workspace::presetModified() const
{
    const int k = currentFactory();
    if (k < 0 || k >= numFactory())
        return false;
    const auto& preset = presets::kFactory[(size_t) k];

    for (auto* param : processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (param);
        // Bypass and "freeze" don't count as changes to a preset.
        if (p == nullptr || param == processor.getBypassParameter() || p->getParameterID() == "freeze")
            continue;
        const auto listed = preset.valueOf (p->getParameterID().toStdString());
        const float presetValue = listed.has_value() ? p->convertTo0to1 (*listed) : p->getDefaultValue();
        // Compares the displayed texts, so a difference too small to show, such as rounding from
        // the conversion, doesn't mark the preset as modified.
        if (p->getText (p->getValue(), 32) != p->getText (presetValue, 32))
            return true;
    }
    return false;
}
} // namespace solvane
