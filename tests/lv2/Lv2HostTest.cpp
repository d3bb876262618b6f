// The LV2 plug-in in a small lilv host: its TTL as hosts read it, state saved and restored
// through the state interface, activation, and the messages on its control ports.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "support/TestHome.h" // the plug-in's settings file stays out of the real home folder

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace solvane::tests
{
namespace
{
// Announced to the plug-in as its maximum block length and also used for every run, so the audio
// buffers are exactly this long.
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
// Size in bytes of each event buffer. The sequence header and all events queued for one block have
// to fit in it.
constexpr std::uint32_t kAtomCapacity = 16384;

// Hands out URIDs from 1 in the order URIs are first asked for, because LV2 reserves 0 for "no
// URID". Hosts keep a reference and give its address to the plug-in, so the map must outlive them.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        // The candidate number is worked out before the insertion, and emplace leaves an existing
        // entry alone. The first URI gets 1, the second 2, and asking for the first again still
        // gives 1. The list grows only with fresh URIs, which keeps uris[id - 1] in step.
        auto [it, fresh] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        if (fresh)
            uris.push_back (uri);
        return it->second;
    }
    // LV2 takes plain C callbacks, so the object travels as the opaque handle.
    static LV2_URID mapOf (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); }
    static const char* unmapOf (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        auto& self = *static_cast<UridMap*> (h);
        return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : nullptr;
    }

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// JUCE's Base64 form of a state: "<size>." and the bits six at a time, least significant first.
std::string juceBase64 (const std::string& bytes)
{
    static const char kTable[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    // One byte of value 1 becomes "1.A.": eight bits need (8 + 5) / 6 = 2 characters, the first
    // group has the value 1, which is 'A', and the second has the value 0, which is '.'.
    std::string out = std::to_string (bytes.size()) + ".";
    const size_t chars = (bytes.size() * 8 + 5) / 6;
    for (size_t c = 0; c < chars; ++c)
    {
        int v = 0;
        for (int b = 0; b < 6; ++b)
        {
            const size_t bit = c * 6 + (size_t) b;
            // Bits past the last byte count as zero and fill up the final character.
            if (bit / 8 < bytes.size() && ((unsigned char) bytes[bit / 8] >> (bit % 8)) & 1)
                v |= 1 << b;
        }
        out += kTable[v];
    }
    return out;
}

// The length field counts the text without its closing NUL: "<a/>" gives 4, stored as 04 00 00 00,
// in a blob of 8 + 4 + 1 = 13 bytes.
std::string binaryXml (const std::string& xml)
{
    std::string out ("\x56\x43\x32\x21", 4);
    for (int i = 0; i < 4; ++i)
        out += (char) ((xml.size() >> (8 * i)) & 0xff);
    return out + xml + '\0';
}

// Loads just the built bundle, so a copy installed on the machine cannot be picked up instead. The
// plugin pointer belongs to the lilv world and dies with it; it stays null if the bundle does not
// hold the URI.
struct World
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    World()
    {
        // The closing slash is required: lilv takes a bundle URI as a directory only with it.
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, (std::string (SOLVANE_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* uri = lilv_new_uri (world, SOLVANE_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }
    ~World() { lilv_world_free (world); }
};

// One instance with its ports connected, fed and read block by block.
class Host
{
public:
    // Sets up in the order LV2 asks for: features, instance, ports, activation. If instantiation
    // fails, instance stays null and the rest is skipped, so a test checks it before running
    // blocks. The feature structures point at members of this object, so a Host must stay where it
    // was built.
    Host (World& w, UridMap& u)
        : world (w),
          urids (u)
    {
        mapFeature = { &urids, UridMap::mapOf };
        unmapFeature = { &urids, UridMap::unmapOf };
        const LV2_URID intType = urids.map (LV2_ATOM__Int);
        // The option points at the blockLength member, not at a copy, and the zeroed entry ends
        // the list.
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        features = { { LV2_URID__map, &mapFeature }, { LV2_URID__unmap, &unmapFeature }, { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        // Addresses are taken only once the vector is complete, since growing it would move the
        // elements. The null that follows ends the list for lilv.
        for (auto& f : features)
            featureList.push_back (&f);
        featureList.push_back (nullptr);

        instance = lilv_plugin_instantiate (world.plugin, kRate, featureList.data());
        if (instance == nullptr)
            return;
        for (auto& b : audio)
            b.assign (kBlock, 0.0f);
        // Ports 0 and 1 are the audio inputs, 2 and 3 the outputs, in the order of the audio
        // array. Ports 4 and 5 carry the events in and out. The plug-in keeps these addresses, so
        // the buffers are never resized afterwards.
        for (int p = 0; p < 4; ++p)
            lilv_instance_connect_port (instance, (std::uint32_t) p, audio[(size_t) p].data());
        lilv_instance_connect_port (instance, 4, input.data());
        lilv_instance_connect_port (instance, 5, output.data());
        lilv_instance_connect_port (instance, 7, &freeWheeling);
        lilv_instance_connect_port (instance, 8, &enabled);
        clearInput();
        lilv_instance_activate (instance);
    }

    ~Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    LV2_URID parameter (const char* id) { return urids.map ((std::string (SOLVANE_LV2_URI) + ":" + id).c_str()); }

    // An empty sequence still has a size of 8, because an atom's size covers everything behind its
    // own header and the sequence body is part of that.
    void clearInput()
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (input.data());
        seq->atom = { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) };
        seq->body = { 0, 0 };
    }

    void appendInput (const void* event, std::uint32_t size)
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (input.data());
        // The size counts from the start of the body, so body plus size is where the next event
        // belongs; in an empty sequence that is right behind the body.
        std::memcpy (reinterpret_cast<std::uint8_t*> (&seq->body) + seq->atom.size, event, size);
        // Events start on 8-byte boundaries, so the size grows by the padded length: 36 bytes
        // would take up 40.
        seq->atom.size += (size + 7u) & ~7u;
    }

    // Queues a patch:Set for the next run; until then the plug-in knows nothing of it. The value
    // is in the parameter's plain units, such as 50 for mix, or the index of a choice.
    void set (const char* id, float value)
    {
        // The message as it lies in memory, 72 bytes in all. The two pads fill the four-byte
        // values up to eight, as atom properties must start on 8-byte boundaries. Zero
        // initialisation puts the event at frame 0.
        struct
        {
            LV2_Atom_Event ev;
            LV2_Atom_Object_Body object;
            LV2_Atom_Property_Body propertyKey;
            LV2_URID property;
            std::uint32_t pad1;
            LV2_Atom_Property_Body valueKey;
            float value;
            std::uint32_t pad2;
        } e {};
        // The event's time and atom header are not part of the body size: 72 - 16 = 56.
        e.ev.body = { sizeof (e) - sizeof (LV2_Atom_Event), urids.map (LV2_ATOM__Object) };
        e.object.otype = urids.map (LV2_PATCH__Set);
        e.propertyKey.key = urids.map (LV2_PATCH__property);
        e.propertyKey.value = { sizeof (LV2_URID), urids.map (LV2_ATOM__URID) };
        e.property = parameter (id);
        e.valueKey.key = urids.map (LV2_PATCH__value);
        e.valueKey.value = { sizeof (float), urids.map (LV2_ATOM__Float) };
        e.value = value;
        appendInput (&e, sizeof (e));
    }

    // A patch:Get that names no property asks for all parameters; the answers are read with sent()
    // after the next run.
    void askForValues()
    {
        struct
        {
            LV2_Atom_Event ev;
            LV2_Atom_Object_Body object;
        } e {};
        e.ev.body = { sizeof (LV2_Atom_Object_Body), urids.map (LV2_ATOM__Object) };
        e.object.otype = urids.map (LV2_PATCH__Get);
        appendInput (&e, sizeof (e));
    }

    // Runs one block of the given input; the input events are consumed.
    void run (float level, int seed)
    {
        // The seed is the block's number, which lets the sine run on without a jump: block 1
        // starts at sample 256. The second channel has twice the frequency, so swapped or merged
        // channels would differ.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                audio[(size_t) c][(size_t) i] = level * std::sin (0.013f * (float) ((seed * kBlock + i) * (c + 1)));
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        // Before each run the output atom has to state the room behind its header, 16384 - 8 =
        // 16376 bytes. The plug-in overwrites it with the sequence it writes, so it is set again
        // every time.
        out->atom = { kAtomCapacity - (std::uint32_t) sizeof (LV2_Atom), urids.map (LV2_ATOM__Chunk) };
        lilv_instance_run (instance, kBlock);
        clearInput();
    }

    // The first half of the blocks carries a tone and the rest silence, so the result includes the
    // tail. Each block adds 256 samples of the left output and then 256 of the right.
    std::vector<float> render (int blocks)
    {
        std::vector<float> all;
        for (int b = 0; b < blocks; ++b)
        {
            run (b < blocks / 2 ? 0.4f : 0.0f, b);
            for (int c = 2; c < 4; ++c)
                all.insert (all.end(), audio[(size_t) c].begin(), audio[(size_t) c].end());
        }
        return all;
    }

    // The patch:Set messages of the last block, as {parameter URID, value}.
    std::vector<std::pair<LV2_URID, float>> sent()
    {
        // Reads the output buffer in place, so it has to be called before the next run overwrites
        // it.
        std::vector<std::pair<LV2_URID, float>> found;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (output.data());
        LV2_ATOM_SEQUENCE_FOREACH (seq, ev)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
            if (ev->body.type != urids.map (LV2_ATOM__Object) || object->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            // Both pointers stay null unless the object has that property, and a message lacking
            // either is left out. The closing 0 ends the variable argument list.
            const LV2_Atom *property = nullptr, *value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr)
                found.emplace_back (reinterpret_cast<const LV2_Atom_URID*> (property)->body,
                                    reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }
        return found;
    }

    // The caller owns the result and releases it with lilv_state_free; it may outlive this Host.
    LilvState* save()
    {
        return lilv_state_new_from_instance (world.plugin, instance, &mapFeature, nullptr, nullptr, nullptr, nullptr,
                                             portValue, this, 0, featureList.data());
    }
    // No callback for port values is given, so only the plug-in's own state comes back and the
    // control ports keep their values.
    void restore (const LilvState* state) { lilv_state_restore (state, instance, nullptr, nullptr, 0, featureList.data()); }

    // The state string the plug-in stores, through its state interface.
    std::string stateString()
    {
        std::string text;
        iface()->save (lilv_instance_get_handle (instance), storeText, &text, LV2_STATE_IS_POD, featureList.data());
        return text;
    }

    // Hands the plug-in a state string of our making through its state interface.
    LV2_State_Status restoreText (const std::string& text)
    {
        struct Source
        {
            const std::string* text;
            LV2_URID stringType;
        } source { &text, urids.map (LV2_ATOM__String) };
        // Answers with the same text whichever key is asked for. The lambda captures nothing so
        // that it converts to a C function pointer; its data comes through the handle. The size
        // includes the closing NUL, as for any LV2 string.
        auto retrieve = [] (LV2_State_Handle h, std::uint32_t, size_t* size, std::uint32_t* type, std::uint32_t* flags) -> const void*
        {
            const auto& s = *static_cast<Source*> (h);
            *size = s.text->size() + 1;
            *type = s.stringType;
            *flags = LV2_STATE_IS_POD;
            return s.text->c_str();
        };
        return iface()->restore (lilv_instance_get_handle (instance), retrieve, &source, 0, featureList.data());
    }

    LilvInstance* instance = nullptr;
    std::array<std::vector<float>, 4> audio;

private:
    const LV2_State_Interface* iface()
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }
    static LV2_State_Status storeText (LV2_State_Handle h, std::uint32_t, const void* value, size_t size, std::uint32_t, std::uint32_t)
    {
        // The stored size may count a closing NUL, so the copy stops at the first NUL or at the
        // size, whichever comes first.
        static_cast<std::string*> (h)->assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
        return LV2_STATE_SUCCESS;
    }
    static const void* portValue (const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
    {
        auto& host = *static_cast<Host*> (self);
        *size = sizeof (float);
        *type = host.urids.map (LV2_ATOM__Float);
        // Every symbol other than "enabled" is answered with the free-wheeling value.
        return std::strcmp (symbol, "enabled") == 0 ? &host.enabled : &host.freeWheeling;
    }

    World& world;
    UridMap& urids;
    int blockLength = kBlock;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    // Atoms hold 64-bit fields and are accessed through casts, so the raw bytes need 8-byte
    // alignment.
    alignas (8) std::array<std::uint8_t, kAtomCapacity> input {};
    alignas (8) std::array<std::uint8_t, kAtomCapacity> output {};
    float freeWheeling = 0.0f, enabled = 1.0f;
};

// The world and the map are members while the hosts are locals of the tests, so each host is gone
// before what it refers to.
struct Lv2Host : ::testing::Test
{
    World world;
    UridMap urids;

    void SetUp() override { ASSERT_NE (world.plugin, nullptr) << "no plug-in in " << SOLVANE_LV2_BUNDLE; }
};

TEST_F (Lv2Host, EveryScalePointSelectsItsNamedChoice)
{
    struct Case
    {
        const char* id;
        std::vector<const char*> choices; // by plain index
    };
    const std::vector<Case> cases {
        { "interval", { "+12", "+7", "+5", "+19", "+24", "-12" } },
        { "voiceb", { "Off", "-12", "+5", "+7", "+12", "+19" } },
        { "freeze", { "Off", "On" } },
        { "bypass", { "Off", "On" } },
    };
    auto* w = world.world;
    lilv_plugin_get_num_ports (world.plugin); // lilv reads the plug-in's data on first use
    LilvNode* scalePoint = lilv_new_uri (w, LV2_CORE__scalePoint);
    LilvNode* label = lilv_new_uri (w, LILV_NS_RDFS "label");
    LilvNode* value = lilv_new_uri (w, LILV_NS_RDF "value");
    LilvNode* minimum = lilv_new_uri (w, LV2_CORE__minimum);
    LilvNode* maximum = lilv_new_uri (w, LV2_CORE__maximum);
    for (const auto& c : cases)
    {
        LilvNode* param = lilv_new_uri (w, (std::string (SOLVANE_LV2_URI) + ":" + c.id).c_str());
        LilvNode* lo = lilv_world_get (w, param, minimum, nullptr);
        LilvNode* hi = lilv_world_get (w, param, maximum, nullptr);
        ASSERT_TRUE (lo != nullptr && hi != nullptr) << c.id;
        EXPECT_EQ (lilv_node_as_float (lo), 0.0f) << c.id;
        // Values are indices from 0, so six choices give a maximum of 5.
        EXPECT_EQ (lilv_node_as_float (hi), (float) c.choices.size() - 1) << c.id;

        LilvNodes* points = lilv_world_find_nodes (w, param, scalePoint, nullptr);
        EXPECT_EQ (lilv_nodes_size (points), c.choices.size()) << c.id;
        LILV_FOREACH (nodes, it, points)
        {
            // A node from the collection is borrowed and goes with it, whereas those from
            // lilv_world_get belong to the caller and are freed below.
            const LilvNode* point = lilv_nodes_get (points, it);
            LilvNode* l = lilv_world_get (w, point, label, nullptr);
            LilvNode* v = lilv_world_get (w, point, value, nullptr);
            ASSERT_TRUE (l != nullptr && v != nullptr) << c.id;
            const float index = lilv_node_as_float (v);
            // Checked before the value is used as an index. Labels are looked up by value, so the
            // order in which lilv lists the points does not matter.
            ASSERT_TRUE (index >= 0.0f && index < (float) c.choices.size() && index == std::floor (index))
                << c.id << " " << lilv_node_as_string (l) << " at " << index;
            EXPECT_STREQ (lilv_node_as_string (l), c.choices[(size_t) index]) << c.id << " at " << index;
            lilv_node_free (l);
            lilv_node_free (v);
        }
        lilv_nodes_free (points);
        lilv_node_free (lo);
        lilv_node_free (hi);
        lilv_node_free (param);
    }
    for (auto* n : { scalePoint, label, value, minimum, maximum })
        lilv_node_free (n);
}

TEST_F (Lv2Host, ARestoredStateIsHeardFromTheFirstBlock)
{
    LilvState* state = nullptr;
    {
        Host source (world, urids);
        ASSERT_NE (source.instance, nullptr);
        // The interval value is a choice index: 3 stands for "+19". Naming std::pair in the first
        // entry lets the compiler deduce the list's type.
        for (auto [id, v] : { std::pair { "decay", 9.0f }, { "interval", 3.0f }, { "mix", 80.0f }, { "tone", 3000.0f }, { "amount", 0.9f } })
            source.set (id, v);
        // The queued changes reach the plug-in only with a block, so one silent block runs before
        // the save.
        source.run (0.0f, 0);
        std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the workspace's tick
        state = source.save();
    }
    ASSERT_NE (state, nullptr);

    // Restored and rendered at once, against restored, settled, and started again from silence.
    Host atOnce (world, urids), settled (world, urids);
    atOnce.restore (state);
    // There is deliberately no pause after the restore: values that arrived a little late would
    // change the first blocks.
    const auto heard = atOnce.render (40);
    settled.restore (state);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    // Restarting clears whatever the settling left behind, so both renders begin from silence with
    // the same input and can be compared bit for bit.
    lilv_instance_deactivate (settled.instance);
    lilv_instance_activate (settled.instance);
    const auto expected = settled.render (40);
    lilv_state_free (state);

    ASSERT_EQ (heard.size(), expected.size());
    EXPECT_EQ (std::memcmp (heard.data(), expected.data(), heard.size() * sizeof (float)), 0);
    double energy = 0.0;
    for (float s : heard)
        energy += (double) s * s;
    // Two silent renders would also be equal, so the sound itself is checked too.
    EXPECT_GT (energy, 1.0);
}

TEST_F (Lv2Host, ActivateAfterDeactivateStartsFromSilence)
{
    Host host (world, urids);
    ASSERT_NE (host.instance, nullptr);
    host.set ("decay", 10.0f);
    for (int b = 0; b < 40; ++b)
        host.run (0.5f, b); // a long tail builds up
    lilv_instance_deactivate (host.instance);
    lilv_instance_activate (host.instance);
    float peak = 0.0f;
    // The input is now silent, so anything at the outputs would be left over from before the
    // restart. The peak must be exactly zero, not merely small.
    for (int b = 0; b < 20; ++b)
    {
        host.run (0.0f, b);
        for (int c = 2; c < 4; ++c)
            for (float s : host.audio[(size_t) c])
                peak = std::max (peak, std::abs (s));
    }
    EXPECT_EQ (peak, 0.0f);
}

TEST_F (Lv2Host, ParameterMessagesGoOutOnlyOnChangeAndAnswerAGet)
{
    Host host (world, urids);
    ASSERT_NE (host.instance, nullptr);
    // A freshly started plug-in must not announce its values unasked.
    for (int b = 0; b < 5; ++b)
    {
        host.run (0.1f, b);
        EXPECT_TRUE (host.sent().empty()) << "block " << b << ": " << host.sent().size() << " messages";
    }
    host.askForValues();
    host.run (0.1f, 5);
    const auto answer = host.sent();
    EXPECT_EQ (answer.size(), 16u);
    std::map<LV2_URID, float> values (answer.begin(), answer.end());
    EXPECT_NEAR (values[host.parameter ("decay")], 4.0f, 1e-5f);
    EXPECT_EQ (values[host.parameter ("bypass")], 0.0f);

    host.set ("mix", 50.0f); // the host's own change is not echoed
    host.run (0.1f, 6);
    EXPECT_TRUE (host.sent().empty());
    // A second block catches an echo that comes one block late.
    host.run (0.1f, 7);
    EXPECT_TRUE (host.sent().empty());
}

TEST_F (Lv2Host, HostileStateStringsAreRefusedAndChangeNothing)
{
    Host host (world, urids);
    ASSERT_NE (host.instance, nullptr);
    // Moves decay off its default of 4, so a refused state that reset the parameters would show as
    // a change.
    host.set ("decay", 7.0f);
    host.run (0.0f, 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const auto before = host.stateString();
    ASSERT_FALSE (before.empty());

    std::string deep = "<SolvaneState>";
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The sizes cover a negative, a zero, a huge and an overflowing number. A size of 2 needs only
    // 3 characters, against the 100,000 sent. The last rows decode, or fail to decode, to a cut, a
    // far too deep and a non-Base64 state.
    const std::vector<Case> cases {
        { "size -1", "-1.AAAA" },
        { "size 0", "0." },
        { "size 2^31 - 1", "2147483647.AAAA" },
        { "size of 20 digits", "99999999999999999999.AAAA" },
        { "more characters than the size", "2." + std::string (100000, 'A') },
        { "24 bytes ending inside UTF-8", juceBase64 (binaryXml ("<a>12345678</a>\xe2").substr (0, 24)) },
        { "depth 10,000", juceBase64 (binaryXml (deep)) },
        { "not Base64", "12.<SolvaneState/>" },
    };
    for (const auto& c : cases)
    {
        host.restoreText (c.text);
        // A block and a short wait give a restore that is applied later the chance to show before
        // the state is compared.
        host.run (0.0f, 1);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_EQ (host.stateString(), before) << c.what;
    }
}
} // namespace
} // namespace solvane::tests
