#include "SelmoPlugin.h"

// The framework's wrappers create one plug-in instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new SelmoPlugin(); }
