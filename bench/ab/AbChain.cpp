// One A/B build: the chain of the tree this is compiled against, behind the C interface.
#include "AbChain.h"

#include "engine/Chain.h"

using tarnwick::space::solvane::Chain;
using tarnwick::space::solvane::ChainParams;

// Keeps these functions visible to a loader even when the library is built with hidden symbols by
// default.
#define AB_EXPORT __attribute__ ((visibility ("default")))

// C linkage keeps the names unmangled, so they can be looked up as written.
extern "C"
{
    // The caller owns the returned chain and must give it back to abDestroy of the same build,
    // since only that build knows the type behind the pointer.
    AB_EXPORT void* abCreate (void) { return new Chain(); }

    AB_EXPORT void abDestroy (void* chain) { delete static_cast<Chain*> (chain); }

    AB_EXPORT void abPrepare (void* chain, double sampleRate, int maxBlock)
    {
        static_cast<Chain*> (chain)->prepare (sampleRate, maxBlock);
    }

    AB_EXPORT void abProcess (void* chain, const AbParams* a, float* left, float* right, int n)
    {
        // Starts from the defaults on each call, so a ChainParams field that is not copied below
        // keeps its default.
        ChainParams p;
        p.amount = a->amount;
        p.interval = a->interval;
        p.decay = a->decay;
        p.tone = a->tone;
        p.mix = a->mix;
        p.output = a->output;
        p.predelay = a->predelay;
        p.bloom = a->bloom;
        p.density = a->density;
        p.mod = a->mod;
        p.lowcut = a->lowcut;
        p.voiceB = a->voiceB;
        p.voiceBLevel = a->voiceBLevel;
        p.duck = a->duck;
        // The switches cross the C interface as numbers, and a value other than zero means on.
        p.freeze = a->freeze != 0;
        p.bypass = a->bypass != 0;
        static_cast<Chain*> (chain)->process (p, left, right, n);
    }

    AB_EXPORT float abWetRms (const void* chain) { return static_cast<const Chain*> (chain)->readings().wetRms; }
}
