# The Windows-only sources are never compiled on Linux. Debian's MinGW cross
# compiler (installed by scripts/setup) parses them against the framework's
# headers as a 64-bit Windows build sees them: the files that call the system,
# the portable Windows rules, and the editor, whose Windows branch chooses the
# WebView2 back end and the window scale. Parsing only: the framework does not
# build with MinGW, and the WebView2 SDK headers that its own Windows web view
# code needs are not in Debian, so nothing is compiled to objects or linked.
find_program (SELMO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)

file (GLOB SELMO_WINDOWS_CHECKED_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/windows/*.cpp")
list (FILTER SELMO_WINDOWS_CHECKED_SOURCES EXCLUDE REGEX "Posix\\.cpp$")
list (APPEND SELMO_WINDOWS_CHECKED_SOURCES "${CMAKE_SOURCE_DIR}/source/editor/PluginEditor.cpp")

if (NOT SELMO_MINGW_CXX)
    message (WARNING "x86_64-w64-mingw32-g++-posix not found (scripts/setup installs it): the Windows syntax check fails")
    add_test (NAME windows.syntax COMMAND "${CMAKE_COMMAND}" -E false)
    return()
endif()

set (_selmo_windows_modules
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp)
set (_selmo_windows_definitions
    # The framework sets this itself only for Microsoft's compiler.
    -DJUCE_64BIT=1
    -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    -DJUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1
    -DNDEBUG=1)
foreach (_module IN LISTS _selmo_windows_modules)
    list (APPEND _selmo_windows_definitions "-DJUCE_MODULE_AVAILABLE_${_module}=1")
endforeach()

# The library's own definitions, less those that only mean something on Linux.
get_target_property (_selmo_core_definitions selmo_core COMPILE_DEFINITIONS)
list (FILTER _selmo_core_definitions EXCLUDE REGEX "^JUCE_USE_CURL=")
foreach (_definition IN LISTS _selmo_core_definitions)
    list (APPEND _selmo_windows_definitions "-D${_definition}")
endforeach()

foreach (_source IN LISTS SELMO_WINDOWS_CHECKED_SOURCES)
    get_filename_component (_name "${_source}" NAME_WE)
    add_test (NAME windows.syntax.${_name}
        COMMAND "${SELMO_MINGW_CXX}" -std=c++17 -fsyntax-only
            -include "${CMAKE_SOURCE_DIR}/tests/windows/CrossCheckPrelude.h"
            ${_selmo_windows_definitions}
            -I "${JUCE_SOURCE_DIR}/modules"
            -I "${CMAKE_SOURCE_DIR}/source"
            "${_source}")
endforeach()
