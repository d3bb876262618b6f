// The program's entry: JUCE's standalone client supplies main() and asks for this application.
#include "standalone/StandaloneFilterApp.h"

START_JUCE_APPLICATION (juce::StandaloneFilterApp)
