// Speed against two peers, as LV2 plug-ins in one small lilv host: our plug-in, Debian's
// Dragonfly Plate (a plate reverb) and Guitarix's shimmer reverb (Shimmizita), each at its
// own defaults, on the same 60 s of 48 kHz stereo noise bursts (the chain benchmark's input)
// in blocks of 512, in rounds that rotate their order, on one pinned core. Prints each one's
// median thread CPU time per stereo sample and its time over ours (median of the rounds).
// The peers come from `tools/setup.sh bench`. Not a test.
// Usage: peer_bench [rounds] [our bundle folder]
#include "bench/ChainRuns.h"
#include "bench/Measure.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSeconds = 60.0;
// Size in bytes of each atom port's buffer. It must stay a multiple of 8, because the buffers are
// allocated as 64-bit words: 65536 / 8 = 8192 of them.
constexpr size_t kAtomCapacity = 65536;

// URIDs handed out in order of first use.
class UridMap
{
public:
    // The id is the string's place in the list plus one, so the first URI gets 1, the second 2,
    // and 0 stays free to mean "no URID". The list only grows, so an id keeps its meaning for the
    // whole run, and a repeated URI gets its earlier id back.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }
    // Zero and ids not yet handed out give null.
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    // LV2 calls plain C functions, so the handle carries the map's address, which load() puts into
    // the feature structs.
    static LV2_URID mapOf (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); }
    static const char* unmapOf (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); }

private:
    std::vector<std::string> uris;
};

struct Peer
{
    const char* name;
    const char* uri;
};

// One loaded plug-in with its port buffers connected.
class Instance
{
public:
    // Finds, instantiates, connects and activates one plug-in, and prints the reason when it
    // returns false. The plug-in is handed pointers to this object's members and to `urids`, so
    // the object must not move or be copied afterwards, and `urids` must outlive it.
    bool load (LilvWorld* world, const LilvPlugins* plugins, const Peer& peer, UridMap& urids)
    {
        name = peer.name;
        LilvNode* uri = lilv_new_uri (world, peer.uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (plugins, uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s (%s) is not installed\n", peer.name, peer.uri);
            return false;
        }

        mapFeature = { &urids, UridMap::mapOf };
        unmapFeature = { &urids, UridMap::unmapOf };
        schedule = { this, scheduleWork };
        rate = static_cast<float> (kRate);
        const LV2_URID intType = urids.map (LV2_ATOM__Int), floatType = urids.map (LV2_ATOM__Float);
        // Each option holds only a pointer to its value, so the values are members or statics, not
        // locals. The entry with key 0 and a null value ends the list. Blocks are promised to be
        // between 1 and 512 samples.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int), intType, &kOne },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &kBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int), intType, &kBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        // Built only once the options are complete, since it stores their address. The bounded
        // block length feature carries no data; its presence alone tells the plug-in that the
        // block limits above hold.
        features = { { LV2_URID__map, &mapFeature }, { LV2_URID__unmap, &unmapFeature }, { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr }, { LV2_WORKER__schedule, &schedule } };
        // These are pointers into `features`, which must therefore not grow from here on. LV2
        // expects the list to end with a null.
        for (auto& f : features)
            featureList.push_back (&f);
        featureList.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, kRate, featureList.data());
        if (instance == nullptr)
        {
            std::fprintf (stderr, "%s did not instantiate\n", peer.name);
            return false;
        }
        // Null when the plug-in has no worker interface. Until this line `worker` is null, so work
        // scheduled from inside the instantiation is turned down by scheduleWork().
        worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        sequenceType = urids.map (LV2_ATOM__Sequence);
        chunkType = urids.map (LV2_ATOM__Chunk);
        return connect (world, plugin);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // One pass over the input; returns the thread CPU seconds it took.
    double run (const std::vector<float>& inL, const std::vector<float>& inR)
    {
        // The time covers the copying of the input and the resetting of the atom headers as well
        // as the plug-in's own run, in the same way for each plug-in.
        const double t0 = solvane::bench::threadSeconds();
        for (size_t done = 0; done < inL.size(); done += kBlock)
        {
            const int n = static_cast<int> (std::min (inL.size() - done, static_cast<size_t> (kBlock)));
            // Even-numbered audio inputs get the left channel and odd ones the right, so a plug-in
            // with a single input hears the left only.
            for (size_t k = 0; k < audioIn.size(); ++k)
                std::copy_n ((k % 2 == 0 ? inL : inR).data() + done, n, audioIn[k].data());
            // An empty sequence: the size counts just the 8-byte body header, with no events after
            // it.
            for (auto& a : atomIn)
                *reinterpret_cast<LV2_Atom_Sequence*> (a.data()) = { { sizeof (LV2_Atom_Sequence_Body), sequenceType }, { 0, 0 } };
            // Before a run, an output atom's size tells the plug-in how much room it has: 65536 -
            // 8 = 65528 bytes. The plug-in overwrites this header with what it produced, so it has
            // to be set again for each block.
            for (auto& a : atomOut)
                *reinterpret_cast<LV2_Atom*> (a.data()) = { static_cast<uint32_t> (kAtomCapacity - sizeof (LV2_Atom)), chunkType };
            lilv_instance_run (instance, static_cast<uint32_t> (n));
            sink += audioOut.empty() ? 0.0f : audioOut[0][0];
        }
        return solvane::bench::threadSeconds() - t0;
    }

    const char* name = "";
    float sink = 0.0f;

private:
    // Gives each port a buffer by its kind and activates the plug-in if all could be served. It
    // goes through every port even after a failure, so one run reports all the unsupported ones.
    bool connect (LilvWorld* world, const LilvPlugin* plugin)
    {
        LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
        LilvNode* optional = lilv_new_uri (world, LV2_CORE__connectionOptional);
        const uint32_t ports = lilv_plugin_get_num_ports (plugin);
        // Ports without a stated default keep the NaN, which the loop below turns into 0.
        std::vector<float> defaults (ports, NAN);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        // Sized once, before addresses of its elements are handed out; growing it later would
        // leave the plug-in with dangling control ports.
        controls.assign (ports, 0.0f);
        audioIn.reserve (ports);
        audioOut.reserve (ports);
        atomIn.reserve (ports);
        atomOut.reserve (ports);
        bool ok = true;
        for (uint32_t i = 0; i < ports; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool in = lilv_port_is_a (plugin, port, input);
            void* buffer = nullptr;
            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& list = in ? audioIn : audioOut;
                list.emplace_back (kBlock, 0.0f);
                buffer = list.back().data();
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                // Control outputs get a slot here too, for the plug-in to write to.
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                buffer = &controls[i];
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                auto& list = in ? atomIn : atomOut;
                list.emplace_back (kAtomCapacity / sizeof (uint64_t), 0);
                buffer = list.back().data();
            }
            else if (! lilv_port_has_property (plugin, port, optional))
            {
                std::fprintf (stderr, "%s: port %u is of a kind this host does not serve\n", name, i);
                ok = false;
            }
            // A port of another kind that is marked as optional is connected to null, which LV2
            // allows for such ports.
            lilv_instance_connect_port (instance, i, buffer);
        }
        for (LilvNode* n : { audio, control, atom, input, optional })
            lilv_node_free (n);
        if (ok)
            lilv_instance_activate (instance);
        return ok;
    }

    // Work is done at once, in the calling thread: the runs here never wait on it.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Instance*> (h);
        if (self->worker == nullptr || self->worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        // The work runs inside the plug-in's own run call, so its CPU time counts in the
        // measurement. `self` comes back as the handle of respond().
        return self->worker->work (lilv_instance_get_handle (self->instance), respond, self, size, data);
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        // Reached only through scheduleWork(), which has already checked that `worker` is not
        // null.
        auto* self = static_cast<Instance*> (h);
        if (self->worker->work_response == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return self->worker->work_response (lilv_instance_get_handle (self->instance), size, data);
    }

    // The options need the address of an int for these two values.
    static constexpr int kOne = 1;
    static constexpr int kBlockLength = kBlock;

    // Owned: the destructor deactivates and frees it.
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
    LV2_Worker_Schedule schedule {};
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LV2_URID sequenceType = 0, chunkType = 0;
    // Indexed by port number, unlike the audio and atom lists, which hold only the ports of their
    // kind, in port order.
    std::vector<float> controls;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::vector<uint64_t>> atomIn, atomOut; // 64-bit words keep the atoms aligned
};

} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 7;
    std::string bundle = argc > 2 ? argv[2] : SOLVANE_LV2_BUNDLE;
    // A bundle's URI has to end in a slash, because the files in it are resolved relative to that
    // folder.
    if (bundle.back() != '/')
        bundle += '/';

    _mm_setcsr (_mm_getcsr() | 0x8040); // flush to zero, denormals are zero, as a host runs
    const int cpu = solvane::bench::pinToOneCore();

    LilvWorld* world = lilv_world_new();
    // Finds the installed peers; our bundle is then loaded by its path, so it need not be
    // installed.
    lilv_world_load_all (world);
    LilvNode* ours = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, ours);
    lilv_node_free (ours);
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);

    // Ours must stay first: the ratios below divide by times[0]. kCount has to match the number of
    // entries.
    const Peer peers[] = { { "Solvane", SOLVANE_LV2_URI },
                           { "Dragonfly Plate", "urn:dragonfly:plate" },
                           { "Guitarix Shimmizita", "http://guitarix.sourceforge.net/plugins/gx_shimmizita_#_shimmizita_" } };
    constexpr int kCount = 3;
    // Declared before the instances so that it is destroyed after them, on the early return too.
    UridMap urids;
    std::vector<std::unique_ptr<Instance>> instances;
    for (const Peer& p : peers)
    {
        instances.push_back (std::make_unique<Instance>());
        if (! instances.back()->load (world, plugins, p, urids))
            return 1;
    }

    // 60 x 48000 = 2,880,000 samples per channel, which is exactly 5625 blocks of 512.
    const size_t total = static_cast<size_t> (kSeconds * kRate);
    std::vector<float> inL (total), inR (total);
    solvane::bench::bursts (inL, inR, kRate);

    std::printf ("LV2 plug-ins at their defaults: %.0f s of 48 kHz stereo noise bursts, blocks of %d,\n"
                 "median of %d rounds in rotating order on cpu %d, FTZ/DAZ on, thread CPU time\n",
                 kSeconds, kBlock, rounds, cpu);
    std::vector<double> times[kCount];
    for (auto& i : instances)
        i->run (inL, inR); // warm-up
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < kCount; ++k)
        {
            // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so no plug-in
            // keeps the same place. Each gets one entry a round, which makes times[k][r] its time
            // in round r.
            const int which = (r + k) % kCount;
            times[which].push_back (instances[static_cast<size_t> (which)]->run (inL, inR));
        }

    // The ratios are taken within each round, where the three ran back to back.
    std::printf ("%-20s %14s %12s %16s %15s\n", "plug-in", "ns per sample", "x real time", "time over ours", "range");
    for (int k = 0; k < kCount; ++k)
    {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r)
            ratios.push_back (times[k][static_cast<size_t> (r)] / times[0][static_cast<size_t> (r)]);
        // For example, a median of 0.288 s for the 2,880,000 samples is 100 ns per sample and
        // about 208 times real time.
        const double t = solvane::bench::quantile (times[k], 0.5);
        std::printf ("%-20s %14.2f %12.1f %15.2fx %7.2f..%-7.2f\n", peers[k].name,
                     1e9 * t / static_cast<double> (total), kSeconds / t, solvane::bench::quantile (ratios, 0.5),
                     solvane::bench::quantile (ratios, 0.0), solvane::bench::quantile (ratios, 1.0));
    }
    // The plug-ins must be freed before the world they were loaded from.
    instances.clear();
    lilv_world_free (world);
    return 0;
}
