// The C interface of one A/B build of the chain: the harness loads two of these shared
// libraries side by side, each built from its own tree, and drives them through this.
// Plain C types only, so that the two builds' C++ records never meet.
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    // The chain's parameter record, field by field.
    struct AbParams
    {
        float amount;
        int interval;
        float decay;
        float tone;
        float mix;
        float output;
        float predelay;
        float bloom;
        float density;
        float mod;
        float lowcut;
        int voiceB;
        float voiceBLevel;
        float duck;
        int freeze;
        int bypass;
    };

    void* abCreate (void);
    void abDestroy (void* chain);
    void abPrepare (void* chain, double sampleRate, int maxBlock);
    void abProcess (void* chain, const struct AbParams* params, float* left, float* right, int n);
    float abWetRms (const void* chain);

#ifdef __cplusplus
}
#endif
