#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace solvane::creation
{
// Tells a wrapper of ours which processor the framework's plug-in wrapper made on this thread
// while the watch lived (the framework keeps its processor to itself).
class Watch
{
public:
    Watch();
    ~Watch();
    Watch (const Watch&) = delete;
    Watch& operator= (const Watch&) = delete;

    juce::AudioProcessor* made() const { return seen; }

private:
    friend void created (juce::AudioProcessor&);
    juce::AudioProcessor* seen = nullptr;
    Watch* outer = nullptr;
};

// Called by the plug-in's factory for every processor it makes.
void created (juce::AudioProcessor& processor);
} // namespace solvane::creation
