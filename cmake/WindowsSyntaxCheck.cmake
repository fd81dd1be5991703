# The Windows-only sources are never compiled on Linux. Debian's MinGW cross
# compiler (installed by scripts/setup) parses them against the framework's
# headers as a 64-bit Windows build sees them: the files that call the system,
# the portable Windows rules, the update check, the preset files' system calls,
# the editor, whose Windows branch chooses the WebView2 back end and the window
# scale, and the reverb, whose kernels choose their instruction sets by
# compiler. Parsing only: the
# framework does not build with MinGW, and the WebView2 SDK headers that its own
# Windows web view code needs are not in Debian, so nothing is compiled to
# objects or linked.
#
# The framework's headers are parsed once, into a precompiled header that the
# test windows.syntax.headers writes; each file's test then parses only itself.
find_program (SELMO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)

file (GLOB SELMO_WINDOWS_CHECKED_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/windows/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/update/*.cpp")
list (FILTER SELMO_WINDOWS_CHECKED_SOURCES EXCLUDE REGEX "Posix\\.cpp$")
list (APPEND SELMO_WINDOWS_CHECKED_SOURCES "${CMAKE_SOURCE_DIR}/source/editor/PluginEditor.cpp"
    "${CMAKE_SOURCE_DIR}/source/presets/FileSystemWin32.cpp")

if (NOT SELMO_MINGW_CXX)
    message (WARNING "x86_64-w64-mingw32-g++-posix not found (scripts/setup installs it): the Windows syntax check fails")
    add_test (NAME windows.syntax COMMAND "${CMAKE_COMMAND}" -E false)
    return()
endif()

set (_selmo_windows_modules
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp)
set (_selmo_windows_flags
    -std=c++17
    # The framework sets this itself only for Microsoft's compiler.
    -DJUCE_64BIT=1
    -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    -DJUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1
    -DNDEBUG=1)
foreach (_module IN LISTS _selmo_windows_modules)
    list (APPEND _selmo_windows_flags "-DJUCE_MODULE_AVAILABLE_${_module}=1")
endforeach()

# The libraries' own definitions, as every file that includes the framework sees them.
foreach (_library selmo_framework selmo_engine)
    get_target_property (_definitions ${_library} INTERFACE_COMPILE_DEFINITIONS)
    foreach (_definition IN LISTS _definitions)
        list (APPEND _selmo_windows_flags "-D${_definition}")
    endforeach()
endforeach()

# libcurl's and Highway's headers are the same on every system (they detect
# the compiler and the system themselves); the check takes them from the Linux
# packages, and nothing else from the Linux include folder.
set (_selmo_windows_dir "${CMAKE_BINARY_DIR}/windows-check")
file (MAKE_DIRECTORY "${_selmo_windows_dir}/include")
find_path (SELMO_CURL_HEADERS curl/curl.h REQUIRED)
file (CREATE_LINK "${SELMO_CURL_HEADERS}/curl" "${_selmo_windows_dir}/include/curl" SYMBOLIC)
get_target_property (_selmo_highway_headers hwy::hwy INTERFACE_INCLUDE_DIRECTORIES)
file (CREATE_LINK "${_selmo_highway_headers}/hwy" "${_selmo_windows_dir}/include/hwy" SYMBOLIC)
list (APPEND _selmo_windows_flags
    -I "${CMAKE_SOURCE_DIR}/tests/windows"
    -I "${JUCE_SOURCE_DIR}/modules"
    -I "${CMAKE_SOURCE_DIR}/source"
    -I "${_selmo_windows_dir}/include")

set (_selmo_windows_pch "${_selmo_windows_dir}/WindowsCheckHeaders.h")
configure_file ("${CMAKE_SOURCE_DIR}/tests/windows/WindowsCheckHeaders.h" "${_selmo_windows_pch}" COPYONLY)

add_test (NAME windows.syntax.headers
    COMMAND "${SELMO_MINGW_CXX}" ${_selmo_windows_flags} -x c++-header "${_selmo_windows_pch}" -o "${_selmo_windows_pch}.gch")
set_tests_properties (windows.syntax.headers PROPERTIES FIXTURES_SETUP selmo_windows_headers TIMEOUT 900 COST 100)

# The reverb uses nothing of the framework: its files are parsed in one go,
# without the framework's headers.
file (GLOB _selmo_windows_reverb_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp")
add_test (NAME windows.syntax.reverb
    COMMAND "${SELMO_MINGW_CXX}" ${_selmo_windows_flags} -fsyntax-only ${_selmo_windows_reverb_sources})
set_tests_properties (windows.syntax.reverb PROPERTIES TIMEOUT 900)

foreach (_source IN LISTS SELMO_WINDOWS_CHECKED_SOURCES)
    get_filename_component (_name "${_source}" NAME_WE)
    # The file's own definitions, as cmake/Libraries.cmake gives them (the update host).
    get_source_file_property (_own ${_source} TARGET_DIRECTORY selmo_interface COMPILE_DEFINITIONS)
    set (_own_flags)
    foreach (_definition IN LISTS _own)
        if (_definition)
            list (APPEND _own_flags "-D${_definition}")
        endif()
    endforeach()
    add_test (NAME windows.syntax.${_name}
        COMMAND "${SELMO_MINGW_CXX}" ${_selmo_windows_flags} ${_own_flags} -fsyntax-only -Winvalid-pch
            -include "${_selmo_windows_pch}" "${_source}")
    set_tests_properties (windows.syntax.${_name} PROPERTIES FIXTURES_REQUIRED selmo_windows_headers TIMEOUT 900)
endforeach()
