#include "PluginProcessor.h"

// The framework's wrappers create one processor per plug-in instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new SelmoProcessor(); }
