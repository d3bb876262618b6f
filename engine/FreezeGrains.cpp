/*
 * Keeps the recent stereo input in a ring and, when a freeze starts, copies it into one of two
 * voices that play random windowed grains from the copy. prepare must run first, and capture fills
 * the ring that hold reads. hold and release only set a voice's course; addInto moves the levels
 * sample by sample and ends a voice once it is silent. Both voices draw their grain places from
 * one generator.
 */
#include "engine/FreezeGrains.h"

#include "engine/DspConstants.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::space::solvane
{

namespace
{
constexpr float kSilentLevel = 1e-4f;
} // namespace

// At 48 kHz this gives a capture of 57600 samples, grains of 17280 and fades of 1440. The lower
// limits keep a grain at 2 samples or more, so that the second reader can start half a grain on,
// and keep the divisions by fadeLength away from zero.
FreezeGrains::Sizes FreezeGrains::sizesFor (double sampleRate)
{
    Sizes s;
    const long capture = std::lround (1.2 * sampleRate);
    s.captureLength = capture < 3 ? 2 : static_cast<int> (capture);
    const long grain = std::min (static_cast<long> (s.captureLength), std::lround (0.36 * sampleRate));
    s.grainLength = grain < 3 ? 2 : static_cast<int> (grain);
    const long fade = std::lround (0.03 * sampleRate);
    s.fadeLength = fade < 2 ? 1 : static_cast<int> (fade);
    s.ringSize = engines::DelayRing::sizeFor (s.captureLength + 1.0);
    return s;
}

void FreezeGrains::prepare (double rate)
{
    sampleRate = rate;
    size = sizesFor (rate);
    ringL.prepare (size.ringSize);
    ringR.prepare (size.ringSize);
    for (FreezeVoice& v : voices)
    {
        v.left.assign (static_cast<size_t> (size.captureLength), 0.0f);
        v.right.assign (static_cast<size_t> (size.captureLength), 0.0f);
    }
    window.assign (static_cast<size_t> (size.grainLength), 0.0f);
    // Half a sine: two readers half a grain apart weigh by sine and cosine, whose squares sum to
    // 1, so the power stays even. Entry 0 stays 0.
    for (int i = 1; i < size.grainLength; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (std::sin (engines::kPi * i / size.grainLength));
    fadeStep = 1.0f / static_cast<float> (size.fadeLength);
    reset();
}

void FreezeGrains::reset()
{
    ringL.clear();
    ringR.clear();
    ringCount = 0;
    current = 0;
    for (FreezeVoice& v : voices)
    {
        v.offset[0] = v.offset[1] = 0;
        v.pos[0] = v.pos[1] = 0;
        v.level = 0.0f;
        v.step = 0.0f;
        v.state = FreezeVoice::State::Idle;
    }
    rng = kSeed;
}

void FreezeGrains::setReleaseTime (double seconds)
{
    const double t = std::clamp (seconds, 0.25, 10.0);
    // After t seconds the factors multiply to 10^-3, which is -60 dB. The result depends on the
    // stored rate, so this has to follow prepare.
    freezeDecay = static_cast<float> (std::pow (10.0, -3.0 / (t * sampleRate)));
}

void FreezeGrains::capture (const float* left, const float* right, int n)
{
    ringL.write (ringCount, left, n);
    ringR.write (ringCount, right, n);
    ringCount += static_cast<uint32_t> (n);
}

// A xorshift step: a state of 0 would stay 0 for good, so the seed must not be 0.
uint32_t FreezeGrains::nextRandom()
{
    uint32_t s = rng;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    rng = s;
    return s;
}

int FreezeGrains::randomOffset()
{
    // The + 1 admits the last full grain: at 48 kHz offsets reach 40320, and 40320 + 17279 is
    // 57599, the capture's last sample.
    const uint32_t span = static_cast<uint32_t> (size.captureLength - size.grainLength + 1);
    return static_cast<int> (nextRandom() % span);
}

void FreezeGrains::hold()
{
    FreezeVoice& old = voices[current];
    if (old.state != FreezeVoice::State::Idle)
    {
        old.state = FreezeVoice::State::FadeOut;
        // Scaled by the present level, so a voice caught at 0.5 also takes fadeLength samples to
        // end.
        old.step = old.level / static_cast<float> (size.fadeLength);
    }

    current = 1 - current;
    FreezeVoice& v = voices[current];
    // The last captureLength samples, oldest first.
    const uint32_t start = ringCount - static_cast<uint32_t> (size.captureLength);
    // With a copy of its own, the voice keeps its sound while capture goes on overwriting the
    // ring.
    ringL.read (v.left.data(), start, size.captureLength);
    ringR.read (v.right.data(), start, size.captureLength);
    v.offset[0] = randomOffset();
    v.offset[1] = randomOffset();
    v.pos[0] = 0;
    v.pos[1] = size.grainLength / 2;
    v.level = 0.0f;
    v.state = FreezeVoice::State::FadeIn;
}

void FreezeGrains::release()
{
    FreezeVoice& v = voices[current];
    if (v.state == FreezeVoice::State::FadeIn || v.state == FreezeVoice::State::Hold)
        v.state = FreezeVoice::State::Release;
}

double FreezeGrains::addInto (float* left, float* right, int n)
{
    if (! sounding())
        return 0.0;

    const float* win = window.data();
    const int grain = size.grainLength;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        float gL = 0.0f;
        float gR = 0.0f;
        for (FreezeVoice& v : voices)
        {
            switch (v.state)
            {
                case FreezeVoice::State::Idle:
                    continue;
                case FreezeVoice::State::FadeIn:
                    v.level += fadeStep;
                    if (v.level >= 1.0f)
                    {
                        v.level = 1.0f;
                        v.state = FreezeVoice::State::Hold;
                    }
                    break;
                case FreezeVoice::State::Hold:
                    break;
                case FreezeVoice::State::Release:
                    v.level *= freezeDecay;
                    // This is -80 dB, reached from level 1 after 4/3 of the release time: 4 s for
                    // a release of 3 s.
                    if (v.level < kSilentLevel)
                    {
                        v.level = 0.0f;
                        v.state = FreezeVoice::State::Idle;
                    }
                    break;
                case FreezeVoice::State::FadeOut:
                    v.level -= v.step;
                    if (v.level <= 0.0f)
                    {
                        v.level = 0.0f;
                        v.state = FreezeVoice::State::Idle;
                    }
                    break;
            }

            float w[2], sL[2], sR[2];
            for (int k = 0; k < 2; ++k)
            {
                const int at = v.offset[k] + v.pos[k];
                w[k] = win[v.pos[k]];
                sL[k] = v.left[static_cast<size_t> (at)];
                sR[k] = v.right[static_cast<size_t> (at)];
                // The window is 0 at a grain's start and near 0 at its end, which hides the jump
                // to a new place.
                if (++v.pos[k] == grain)
                {
                    v.offset[k] = randomOffset();
                    v.pos[k] = 0;
                }
            }
            gL += v.level * (w[0] * sL[0] + w[1] * sL[1]);
            gR += v.level * (w[0] * sR[0] + w[1] * sR[1]);
        }
        left[i] += gL;
        right[i] += gR;
        sum += static_cast<double> (gL) * gL + static_cast<double> (gR) * gR;
    }
    return sum;
}

} // namespace tarnwick::space::solvane
