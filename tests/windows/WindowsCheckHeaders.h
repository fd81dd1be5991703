#pragma once

// What every file of the Windows syntax check reads first: the prelude, then the
// framework's headers as a 64-bit Windows build sees them. The check compiles
// this once into a precompiled header, so the framework's headers are parsed
// once for all the checked files (cmake/WindowsSyntaxCheck.cmake).
#include "CrossCheckPrelude.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
