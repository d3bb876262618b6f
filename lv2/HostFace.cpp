// The LV2 plug-in as hosts see it, in front of JUCE's LV2 wrapper (whose entry points are
// renamed at compile time, see CMakeLists.txt). It adds what JUCE 7's wrapper lacks:
// - a state string from the host is checked before JUCE decodes it (JUCE allocates whatever
//   size the text's prefix claims, and aborts the host on a negative one);
// - `activate` starts from silence, as LV2 requires after `deactivate`;
// - parameter messages go out only when a value changed (JUCE sends the bypass every block);
// - a host's patch:Get is answered with every parameter's current value.
// The UI keeps working on JUCE's own instance through the instance-access feature.
#include "guard/StateGuard.h"
#include "processor/Creation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Both functions must keep C linkage and exactly the names that the build gives the wrapper's
// entry points, because the exported functions at the end take over the standard names.
extern "C" const LV2_Descriptor* solvane_juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* solvane_juce_lv2ui_descriptor (uint32_t index);

namespace solvane::lv2
{
namespace
{
// Every forwarded call goes through descriptor 0, the same index that lv2_descriptor answers, and
// relies on the wrapper having one there.
const LV2_Descriptor& inner() { return *solvane_juce_lv2_descriptor (0); }

// A null list counts as empty. A null result can mean that the feature is absent or that it
// carries no data.
const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// URIDs are numbers that the host hands out at run time, so they are mapped once here and the
// audio thread only compares integers.
struct Urids
{
    explicit Urids (const LV2_URID_Map& m)
        : string (m.map (m.handle, LV2_ATOM__String)),
          floatType (m.map (m.handle, LV2_ATOM__Float)),
          uridType (m.map (m.handle, LV2_ATOM__URID)),
          object (m.map (m.handle, LV2_ATOM__Object)),
          sequence (m.map (m.handle, LV2_ATOM__Sequence)),
          blank (m.map (m.handle, LV2_ATOM__Blank)),
          patchSet (m.map (m.handle, LV2_PATCH__Set)),
          patchGet (m.map (m.handle, LV2_PATCH__Get)),
          property (m.map (m.handle, LV2_PATCH__property)),
          value (m.map (m.handle, LV2_PATCH__value))
    {
    }
    LV2_URID string, floatType, uridType, object, sequence, blank, patchSet, patchGet, property, value;
};

// A patch:Set of one float, as JUCE's wrapper writes them.
struct PatchSetEvent
{
    LV2_Atom_Event event;
    LV2_Atom_Object_Body object;
    LV2_Atom_Property_Body propertyKey;
    LV2_URID propertyValue;
    // Atom properties start on 8-byte boundaries. The 4-byte value above needs 4 more bytes before
    // the next key, and the same holds for the float at the end.
    std::uint32_t pad1;
    LV2_Atom_Property_Body valueKey;
    float value;
    std::uint32_t pad2;
};
// The sum is 16 + 8 + 16 + 4 + 4 + 16 + 4 + 4 = 72, a multiple of 8, so appended events need no
// further padding between them.
static_assert (sizeof (PatchSetEvent) == 72);

// Rounds up to the next multiple of 8, the spacing of events in a sequence: 28 becomes 32, and 32
// stays 32.
std::uint32_t padded (std::uint32_t size) { return (size + 7u) & ~7u; }

// Ties the wrapper's handle to the processor behind it and to a record of what the host knows. It
// owns neither of the two: the descriptor's cleanup releases the wrapper's instance separately.
class Instance
{
public:
    Instance (LV2_Handle j, juce::AudioProcessor& p, const LV2_URID_Map& map)
        : juceHandle (j),
          processor (p),
          urids (map)
    {
        // These URIs must equal the ones the wrapper uses for its parameters. Otherwise indexOf
        // finds nothing and its messages pass through unfiltered.
        const auto base = juce::String (JucePlugin_LV2URI) + ":";
        for (auto* param : processor.getParameters())
        {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param);
            const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (param->getParameterIndex());
            parameterUrids.push_back (map.map (map.handle, (base + id).toRawUTF8()));
            // Starting from the current value means that a first message which merely repeats it
            // is dropped.
            lastSent.push_back (plainValue (*param));
        }
        // The audio ports come first, then the event input, then the event output. With two
        // channels in and two out, those are ports 4 and 5.
        const int audioPorts = processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels();
        inputPort = (std::uint32_t) audioPorts;
        outputPort = (std::uint32_t) audioPorts + 1;
    }

    void connect (std::uint32_t port, void* data)
    {
        if (port == inputPort)
            input = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == outputPort)
            output = static_cast<LV2_Atom_Sequence*> (data);
        // The event ports are forwarded too, since the wrapper reads and writes the same buffers.
        inner().connect_port (juceHandle, port, data);
    }

    // LV2 wants an activated instance to forget its history: the processor is prepared again.
    void activate()
    {
        inner().activate (juceHandle);
        // The lock is held to the end of the function, so code that takes it around audio
        // processing cannot run halfway through the preparation. Rate and block size are those the
        // processor already has.
        const juce::ScopedLock held (processor.getCallbackLock());
        processor.prepareToPlay (processor.getSampleRate(), processor.getBlockSize());
    }

    void run (std::uint32_t samples)
    {
        // The host's values must be noted before the wrapper runs, so that its echo of them in
        // this same block is recognised as a repeat.
        const bool asked = readInput();
        // Before the run, the size field of an output sequence holds the room the host offers. The
        // wrapper overwrites it with the size used, so it has to be saved first.
        const std::uint32_t capacity = output != nullptr ? output->atom.size : 0;
        inner().run (juceHandle, samples);
        // Only a sequence that JUCE's wrapper has written is rewritten.
        if (output == nullptr || output->atom.type != urids.sequence || output->atom.size > capacity)
            return;
        // Dropping comes first because it frees room for the answers, and because answers already
        // in the buffer would match lastSent and be removed again.
        dropUnchanged();
        if (asked)
            answerGet (capacity);
    }

    LV2_Handle juceHandle;
    juce::AudioProcessor& processor;
    const Urids urids;

private:
    static float plainValue (const juce::AudioProcessorParameter& p)
    {
        // Messages carry values in the parameter's own units, not 0 to 1: on a linear range of 0
        // to 200, a stored 0.25 gives 50. Parameters without a range are compared as they are.
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p))
            return ranged->convertFrom0to1 (ranged->getValue());
        return p.getValue();
    }

    // The index found here serves parameterUrids, lastSent and the processor's parameter list
    // alike, which all share one order.
    int indexOf (LV2_URID urid) const
    {
        for (size_t i = 0; i < parameterUrids.size(); ++i)
            if (parameterUrids[i] == urid)
                return (int) i;
        return -1;
    }

    // Blank is the older type for objects and has the same layout, so both are accepted.
    bool isObject (const LV2_Atom& atom) const { return atom.type == urids.object || atom.type == urids.blank; }

    // The parameter and value of a patch:Set; false for anything else.
    bool readSet (const LV2_Atom_Object* object, int& index, float& value) const
    {
        if (object->body.otype != urids.patchSet)
            return false;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* atomValue = nullptr;
        // A key that is not found leaves its pointer untouched, so the null starting values are
        // what mark it as missing. The final 0 ends the argument list.
        lv2_atom_object_get (object, urids.property, &property, urids.value, &atomValue, 0);
        // The types are checked before the casts below. A value sent as anything but a float is
        // not noted.
        if (property == nullptr || property->type != urids.uridType || atomValue == nullptr || atomValue->type != urids.floatType)
            return false;
        index = indexOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        value = reinterpret_cast<const LV2_Atom_Float*> (atomValue)->body;
        return index >= 0;
    }

    // Notes the values the host sets (it knows them already) and whether it asks for them.
    bool readInput()
    {
        bool asked = false;
        if (input == nullptr)
            return false;
        // The loop goes on after a patch:Get, because later events may still set values.
        LV2_ATOM_SEQUENCE_FOREACH (input, ev)
        {
            if (! isObject (ev->body))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
            int index = 0;
            float value = 0.0f;
            if (object->body.otype == urids.patchGet)
                asked = true;
            else if (readSet (object, index, value))
                lastSent[(size_t) index] = value;
        }
        return asked;
    }

    // Removes, in place, every patch:Set that repeats the value the host already has.
    void dropUnchanged()
    {
        auto* body = reinterpret_cast<std::uint8_t*> (&output->body);
        const std::uint32_t total = output->atom.size;
        // The sequence size includes its 8-byte body header, so events start at offset 8. With
        // three 72-byte events at 8, 80 and 152, dropping the second moves the third to 80 and
        // leaves a size of 152.
        std::uint32_t read = sizeof (LV2_Atom_Sequence_Body), write = read;
        while (read + sizeof (LV2_Atom_Event) <= total)
        {
            const auto* ev = reinterpret_cast<const LV2_Atom_Event*> (body + read);
            const std::uint32_t size = padded ((std::uint32_t) sizeof (LV2_Atom_Event) + ev->body.size);
            // An event that reaches past the end stops the pass. It and anything after it are left
            // out of the final size.
            if (read + size > total)
                break;
            bool keep = true;
            int index = 0;
            float value = 0.0f;
            if (isObject (ev->body) && readSet (reinterpret_cast<const LV2_Atom_Object*> (&ev->body), index, value))
            {
                // Comparing bits rather than numbers lets an identical NaN count as a repeat,
                // while 0 and -0 count as different.
                keep = std::memcmp (&value, &lastSent[(size_t) index], sizeof (float)) != 0;
                // Updated at once, so repeats within one block go too: after a known 0.2, the
                // values 0.5, 0.5, 0.2 are kept, dropped and kept.
                lastSent[(size_t) index] = value;
            }
            if (keep)
            {
                // Source and target overlap when the gap is smaller than the event, hence memmove.
                if (write != read)
                    std::memmove (body + write, body + read, size);
                write += size;
            }
            read += size;
        }
        output->atom.size = write;
    }

    // Appends one patch:Set per parameter with its current value, as far as the buffer holds.
    void answerGet (std::uint32_t capacity)
    {
        auto* body = reinterpret_cast<std::uint8_t*> (&output->body);
        for (size_t i = 0; i < parameterUrids.size(); ++i)
        {
            // With an empty sequence of size 8 and a capacity of 224, three messages fit (80, 152,
            // 224). The remaining parameters are left out of this answer.
            if (output->atom.size + sizeof (PatchSetEvent) > capacity)
                break;
            // Zeroing also clears the time stamp, the object id, the property contexts and the
            // padding, none of which is set below.
            PatchSetEvent e {};
            e.event.body.type = urids.object;
            // An atom's size leaves out its own header: 72 - 16 = 56.
            e.event.body.size = sizeof (PatchSetEvent) - sizeof (LV2_Atom_Event);
            e.object.otype = urids.patchSet;
            e.propertyKey.key = urids.property;
            e.propertyKey.value = { sizeof (LV2_URID), urids.uridType };
            e.propertyValue = parameterUrids[i];
            e.valueKey.key = urids.value;
            e.valueKey.value = { sizeof (float), urids.floatType };
            e.value = plainValue (*processor.getParameters()[(int) i]);
            // The host knows this value from now on, so a later message that repeats it is
            // dropped.
            lastSent[i] = e.value;
            std::memcpy (body + output->atom.size, &e, sizeof (e));
            output->atom.size += (std::uint32_t) sizeof (e);
        }
    }

    std::vector<LV2_URID> parameterUrids;
    // Kept parallel to parameterUrids. Host input, the wrapper's output and answers to patch:Get
    // all update it.
    std::vector<float> lastSent; // the value the host has of each parameter, as far as we know
    std::uint32_t inputPort = 0, outputPort = 0;
    // Both pointers stay null until the host connects the ports, and run copes with either being
    // null.
    const LV2_Atom_Sequence* input = nullptr;
    LV2_Atom_Sequence* output = nullptr;
};

// Valid only for handles made by instantiate below. The wrapper's own handle has a different type
// behind it.
Instance& of (LV2_Handle h) { return *static_cast<Instance*> (h); }

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    // The map is needed to build Urids and the parameter list, so a host without it is turned away
    // before anything is created.
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    if (map == nullptr)
        return nullptr;
    // Must exist before the wrapper instantiates, because it is asked afterwards which processor
    // was made in between.
    const creation::Watch watch;
    LV2_Handle made = inner().instantiate (&inner(), rate, bundle, features);
    if (made == nullptr)
        return nullptr;
    if (watch.made() == nullptr)
    {
        // Without a processor no Instance can be built, so the wrapper's half is released here
        // rather than leaked.
        inner().cleanup (made);
        return nullptr;
    }
    // The host holds this object as its handle until the descriptor's cleanup deletes it.
    return new Instance (made, *watch.made(), *map);
}

// Hands JUCE's wrapper the host's values, but a state string only once it has passed the guard.
struct Retrieval
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
    LV2_URID stringType;
    // Lets restore report a refusal, which the wrapper itself sees only as a missing value.
    bool refused = false;
};

const void* guardedRetrieve (LV2_State_Handle h, std::uint32_t key, size_t* size, std::uint32_t* type, std::uint32_t* flags)
{
    auto& r = *static_cast<Retrieval*> (h);
    // The host fills in size and type during this call, so they are read only afterwards and only
    // when data came back.
    const void* data = r.retrieve (r.handle, key, size, type, flags);
    // The default limit is 16777216 bytes, so a prefix of 16777217 is refused before the wrapper
    // sees it. Values of other types pass through unchecked.
    if (data != nullptr && *type == r.stringType
        && guard::checkBase64 (static_cast<const char*> (data), *size) != guard::Verdict::kOk)
    {
        r.refused = true;
        return nullptr;
    }
    return data;
}

const LV2_State_Interface& innerState()
{
    return *static_cast<const LV2_State_Interface*> (inner().extension_data (LV2_STATE__interface));
}

LV2_State_Status save (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t flags,
                       const LV2_Feature* const* features)
{
    // Only the instance handle is exchanged. The wrapper stores straight into the host's own
    // callback and handle.
    return innerState().save (of (h).juceHandle, store, handle, flags, features);
}

LV2_State_Status restore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          std::uint32_t flags, const LV2_Feature* const* features)
{
    // Lives on the stack, which suffices because the wrapper uses the callback only during the
    // restore call.
    Retrieval r { retrieve, handle, of (h).urids.string };
    const auto status = innerState().restore (of (h).juceHandle, guardedRetrieve, &r, flags, features);
    // A refusal outranks the wrapper's status, which may report success when a value was simply
    // absent.
    return r.refused ? LV2_STATE_ERR_UNKNOWN : status;
}

const void* extensionData (const char* uri)
{
    // Static, because the host keeps the pointer after this function has returned.
    static const LV2_State_Interface kState { save, restore };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &kState;
    return inner().extension_data (uri);
}

// The UI reaches the plug-in through instance-access: give it JUCE's instance, not ours.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // The host's features are const, so the change is made in shallow copies that still share its
    // URIs and data.
    std::vector<LV2_Feature> copies;
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        copies.push_back (**f);
    for (auto& f : copies)
        if (std::strcmp (f.URI, LV2_INSTANCE_ACCESS_URI) == 0 && f.data != nullptr)
            f.data = of (f.data).juceHandle;
    // Pointers are collected only once copies is complete, since growing that vector could move
    // its elements.
    std::vector<const LV2_Feature*> list;
    for (auto& f : copies)
        list.push_back (&f);
    // Feature lists end with a null pointer, just as findFeature expects.
    list.push_back (nullptr);
    const auto* ui = solvane_juce_lv2ui_descriptor (0);
    // The wrapper gets its own descriptor, not ours. The list and the copies last only for this
    // call.
    return ui->instantiate (ui, pluginUri, bundle, write, controller, widget, list.data());
}
} // namespace
} // namespace solvane::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    using namespace solvane::lv2;
    // Hosts count upwards until they get null, so this announces exactly one plug-in.
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor kDescriptor {
        JucePlugin_LV2URI,
        instantiate,
        [] (LV2_Handle h, uint32_t port, void* data)
        { of (h).connect (port, data); },
        [] (LV2_Handle h)
        { of (h).activate(); },
        [] (LV2_Handle h, uint32_t samples)
        { of (h).run (samples); },
        [] (LV2_Handle h)
        { inner().deactivate (of (h).juceHandle); },
        [] (LV2_Handle h)
        {
            // The wrapper goes first because its handle is read from the Instance, which is
            // deleted right after.
            inner().cleanup (of (h).juceHandle);
            delete &of (h);
        },
        extensionData
    };
    return &kDescriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* ui = solvane_juce_lv2ui_descriptor (index);
    if (ui == nullptr)
        return nullptr;
    // Only instantiate is replaced. The UI handle it returns is the wrapper's own, so the other
    // functions can take it directly.
    static const LV2UI_Descriptor descriptor { ui->URI, solvane::lv2::instantiateUi, ui->cleanup, ui->port_event,
                                               ui->extension_data };
    return &descriptor;
}
