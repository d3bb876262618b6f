// The plug-in's entry point, in every format: the processor, with the face as its editor.
#include "editor/SolvaneEditor.h"
#include "processor/Creation.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    solvane::SolvaneProcessor::editorFactory = [] (solvane::SolvaneProcessor& p) -> juce::AudioProcessorEditor*
    { return new solvane::SolvaneEditor (p); };
    auto* made = new solvane::SolvaneProcessor();
    solvane::creation::created (*made);
    return made;
}
