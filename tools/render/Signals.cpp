/*
 * Synthesises the test signals, one channel each, from a kind, a length and a level. generate
 * picks the recipe, shapes the ends where needed and finally scales the result to the wanted peak.
 * The noise comes from fixed seeds, so the same request gives the same samples.
 */
#include "tools/render/Signals.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace solvane::render
{
namespace
{
// Deterministic white noise in -1..1.
struct Noise
{
    // Must not start at 0: the shifts and xors would keep it there, and each sample would be -1.
    uint32_t state;
    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }
};

// Raised-cosine fades over `fade` samples, so a signal starts and ends without a click.
void fadeEnds (float* x, int n, int fade, bool fadeIn)
{
    // Limited to half the signal so that the two fades never overlap. The gain starts at 0, which
    // makes the outermost samples silent.
    fade = std::min (fade, n / 2);
    for (int i = 0; i < fade; ++i)
    {
        const float g = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) i / (float) fade);
        if (fadeIn)
            x[i] *= g;
        x[n - 1 - i] *= g;
    }
}

// A Karplus-Strong string: a noise burst circulating through a delay with an averaging loss.
void pluck (float* out, int n, double sampleRate, double frequency, uint32_t seed)
{
    // The delay is a whole number of samples, so the pitch is rounded: 440 Hz at 48000 Hz gives
    // 109 samples, about 440.4 Hz.
    const int period = std::max (2, (int) std::lround (sampleRate / frequency));
    std::vector<float> line ((size_t) period);
    Noise noise { seed };
    for (auto& s : line)
        s = noise.next();
    for (int i = 0, k = 0; i < n; ++i)
    {
        const int next = k + 1 == period ? 0 : k + 1;
        // Adds to the output instead of replacing it, so that notes can overlap.
        out[i] += line[(size_t) k];
        // Averaging neighbours dulls the tone with each round, and the two factors sum to 0.997,
        // just below 1, so the string dies away.
        line[(size_t) k] = 0.4985f * (line[(size_t) k] + line[(size_t) next]);
        k = next;
    }
}

// Scales so that the largest sample lands on the level: -12 dB is about 0.251, so a peak of 2 gets
// a gain of about 0.126. Silence is left alone, as it would mean dividing by zero.
void normalise (juce::AudioBuffer<float>& buffer, double levelDb)
{
    const float peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain ((float) levelDb) / peak);
}
} // namespace

// Ignores case and surrounding spaces. An unknown name leaves kind as it was.
bool signalFromName (const juce::String& name, Signal& kind)
{
    const auto n = name.trim().toLowerCase();
    if (n == "impulse")
        kind = Signal::kImpulse;
    else if (n == "sine")
        kind = Signal::kSine;
    else if (n == "noise")
        kind = Signal::kNoise;
    else if (n == "plucks")
        kind = Signal::kPlucks;
    else
        return false;
    return true;
}

double defaultSeconds (Signal kind)
{
    switch (kind)
    {
        case Signal::kImpulse: return 0.01;
        case Signal::kSine: return 0.5;
        case Signal::kNoise: return 2.0;
        case Signal::kPlucks: return 4.0;
    }
    return 4.0;
}

juce::AudioBuffer<float> generate (const SignalSpec& spec, double sampleRate)
{
    // At least one sample, because the impulse writes x[0] unconditionally.
    const int n = std::max (1, (int) std::lround (spec.seconds * sampleRate));
    juce::AudioBuffer<float> buffer (1, n);
    buffer.clear();
    float* x = buffer.getWritePointer (0);
    // 5 ms, or 240 samples at 48000 Hz.
    const int fade = (int) std::lround (0.005 * sampleRate);

    switch (spec.kind)
    {
        case Signal::kImpulse:
            // No fade here: it would start at gain 0 and erase the impulse.
            x[0] = 1.0f;
            break;
        case Signal::kSine:
            for (int i = 0; i < n; ++i)
                x[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * spec.frequency * i / sampleRate);
            fadeEnds (x, n, fade, true);
            break;
        case Signal::kNoise:
        {
            Noise noise { 0x2545f491u };
            for (int i = 0; i < n; ++i)
                x[i] = noise.next();
            fadeEnds (x, n, fade, true);
            break;
        }
        case Signal::kPlucks:
        {
            // A phrase of notes, one every half second, each ringing into the next.
            static const double kNotes[] = { 329.63, 392.00, 493.88, 587.33, 440.00, 659.26, 493.88, 392.00 };
            // Half a second is 24000 samples at 48000 Hz, so 4 s hold all eight notes once. Longer
            // signals repeat the tune, each note with a seed of its own.
            const int every = (int) std::lround (0.5 * sampleRate);
            int note = 0;
            for (int start = 0; start < n; start += every, ++note)
                pluck (x + start, n - start, sampleRate, kNotes[note % 8], 0x9e3779b9u + (uint32_t) note * 7919u);
            // Only the end is faded, over 20 ms, so that the first pluck keeps its attack.
            fadeEnds (x, n, 4 * fade, false);
            break;
        }
    }
    // Comes last because fades and overlapping notes alter the peak.
    normalise (buffer, spec.levelDb);
    return buffer;
}
} // namespace solvane::render
