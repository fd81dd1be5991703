// The framework's LV2 support libraries (lilv, serd, sord, sratom), built into the
// benchmark only: the plug-in itself hosts nothing. Configured here, not for the whole
// build, so the framework modules that the plug-in links stay exactly as they are.
#define JUCE_PLUGINHOST_LV2 1
#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
