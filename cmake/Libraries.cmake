# The project's code as three libraries, one per layer; each links only the
# layer below it:
#
#   selmo_dsp        source/dsp, source/reverb: the signal stages and the reverb,
#                    plain C++ with no framework at all
#   selmo_engine     source/state, source/processor: parameters, state and the
#                    processor, on the framework's audio and parameter classes
#   selmo_interface  source/editor, source/presets, source/update, source/windows:
#                    the editor and its web view, the preset files, the update
#                    check (libcurl) and the Windows rules
#
# Tests link the smallest of these that their subject needs (cmake/Tests.cmake).

function (selmo_sources_of out_var)
    set (_sources)
    foreach (_folder IN LISTS ARGN)
        file (GLOB _found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/${_folder}/*.cpp")
        list (APPEND _sources ${_found})
    endforeach()
    set (${out_var} ${_sources} PARENT_SCOPE)
endfunction()

#===============================================================================
selmo_sources_of (SELMO_DSP_SOURCES dsp reverb)
add_library (selmo_dsp STATIC ${SELMO_DSP_SOURCES})
# File by file, whatever CMAKE_UNITY_BUILD says: the reverb's kernels include
# themselves once per instruction set, which no unit of several files allows.
set_target_properties (selmo_dsp PROPERTIES UNITY_BUILD OFF)
target_include_directories (selmo_dsp PUBLIC "${CMAKE_SOURCE_DIR}/source")
# The reverb's kernels are written with Highway. Its headers only: the parts used
# are inline, so the plug-in needs no Highway library at run time.
find_package (hwy REQUIRED)
target_include_directories (selmo_dsp SYSTEM PUBLIC "$<TARGET_PROPERTY:hwy::hwy,INTERFACE_INCLUDE_DIRECTORIES>")
if (NOT MSVC)
    target_compile_options (selmo_dsp PUBLIC -Wall -Wextra)
endif()
if (TARGET selmo_sanitizer_flags)
    target_link_libraries (selmo_dsp PUBLIC selmo_sanitizer_flags)
endif()

# The signal code's output is fixed to the bit (golden fixtures), and the reverb's lanes
# must compute exactly what the scalar code does: a * b + c stays a rounded product and a
# rounded sum, never a fused multiply-add, on every instruction set the code is built for.
# GCC and Clang fuse wherever the target has the instruction unless told not to (Apple's
# clang on arm64 always has it, every compiler has it in the functions cloned for wider
# instruction sets); clang-cl too, told through /clang:. Microsoft's own compiler fuses
# under /fp:precise only with /arch:AVX2 (never given here) before Visual Studio 2022,
# and not at all from then on.
if (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    set (SELMO_NO_FUSED_MULTIPLY_ADD "/clang:-ffp-contract=off")
elseif (MSVC)
    set (SELMO_NO_FUSED_MULTIPLY_ADD "/fp:precise")
else()
    set (SELMO_NO_FUSED_MULTIPLY_ADD "-ffp-contract=off")
endif()
file (GLOB SELMO_REVERB_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp")
set_source_files_properties (${SELMO_REVERB_SOURCES} PROPERTIES COMPILE_OPTIONS "${SELMO_NO_FUSED_MULTIPLY_ADD}")

# The libraries are position-independent (the VST3 links them into a shared object), and
# then GCC treats every function as replaceable at load time and will not inline one into
# another. The motion engine calls its small per-sample functions across that line
# thousands of times per block; nothing here is meant to be replaced at load time.
# Link-time optimisation lets the block engine inline the stages' per-sample calls across
# files; the objects stay fat, so a link without the linker plug-in still gets working code.
# GCC only: clang already assumes no interposition, and the sanitizer tree (clang) links
# without an LTO plug-in; other compilers take only the rule against fusing.
# Floating-point operations never trap here (nobody reads the exception flags), which
# lets GCC turn per-sample compares into selects and run such loops on several samples
# at once; every operation still rounds as written, and a * b + c is never fused, so the
# output is the same to the bit on every machine and instruction set.
set (SELMO_ENGINE_CODE_OPTIONS
    "-fno-semantic-interposition;-flto=auto;-ffat-lto-objects;-fno-trapping-math;-ffp-contract=off")
if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (SELMO_ENGINE_CODE_OPTIONS "${SELMO_NO_FUSED_MULTIPLY_ADD}")
endif()
file (GLOB _selmo_dsp_stage_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/dsp/*.cpp")
set_source_files_properties (${_selmo_dsp_stage_sources} PROPERTIES COMPILE_OPTIONS "${SELMO_ENGINE_CODE_OPTIONS}")

#===============================================================================
selmo_sources_of (SELMO_ENGINE_SOURCES state processor)
add_library (selmo_engine STATIC ${SELMO_ENGINE_SOURCES})
# The state's files eight to a unit (see selmo_interface below); the processor's
# files carry options of their own, which keep each of them out of a unit.
set_target_properties (selmo_engine PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
file (GLOB _selmo_processor_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/processor/*.cpp")
set_source_files_properties (${_selmo_processor_sources} PROPERTIES COMPILE_OPTIONS "${SELMO_ENGINE_CODE_OPTIONS}")

target_link_libraries (selmo_engine
    PUBLIC
        selmo_dsp
        selmo_framework
        juce::juce_recommended_warning_flags)

target_compile_definitions (selmo_engine
    PUBLIC
        SELMO_PRODUCT_NAME="SELMO"
        SELMO_MANUFACTURER_NAME="Delka"
        SELMO_VERSION_STRING="${PROJECT_VERSION}")

#===============================================================================
selmo_sources_of (SELMO_INTERFACE_SOURCES editor presets update windows)
# The plug-in entry point belongs to the plug-in target alone (cmake/Plugin.cmake).
list (FILTER SELMO_INTERFACE_SOURCES EXCLUDE REGEX "/source/editor/PluginEntry\\.cpp$")
# The Windows rules are built and tested everywhere; only the files that call
# the system itself differ: *Win32.cpp on Windows, *Posix.cpp elsewhere.
if (WIN32)
    list (FILTER SELMO_INTERFACE_SOURCES EXCLUDE REGEX "Posix\\.cpp$")
else()
    list (FILTER SELMO_INTERFACE_SOURCES EXCLUDE REGEX "Win32\\.cpp$")
endif()

add_library (selmo_interface STATIC ${SELMO_INTERFACE_SOURCES})
# Eight files to a unit, as the test programs are built (cmake/Tests.cmake):
# the framework's headers are most of each file's compile time. The signal
# code (selmo_dsp, the processor's files) is built file by file, so that its
# compiled form does not depend on which files share a unit.
set_target_properties (selmo_interface PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
target_link_libraries (selmo_interface
    PUBLIC
        selmo_engine
        selmo_binary_data
        selmo_preset_data)

# The update check asks https://<host>/api/version.json and keeps only download
# addresses on the same host. The default is a placeholder in the maker's name:
# release builds set the real host with -DSELMO_UPDATE_HOST=...
set (SELMO_UPDATE_HOST "www.delka-audio.example" CACHE STRING "Host name of the maker's version server")
if (NOT SELMO_UPDATE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
    message (FATAL_ERROR "SELMO_UPDATE_HOST must be a plain host name, not \"${SELMO_UPDATE_HOST}\"")
endif()
# Only the file that names the server sees it, so a new host rebuilds one file.
set_source_files_properties ("${CMAKE_SOURCE_DIR}/source/update/UpdateEndpoint.cpp"
    PROPERTIES COMPILE_DEFINITIONS "SELMO_UPDATE_HOST=\"${SELMO_UPDATE_HOST}\"")

# The update request goes through libcurl on every system: macOS ships it, Linux
# has it from the distribution, a Windows build takes it from a package manager
# (for example vcpkg's curl, found through its toolchain file).
find_package (CURL REQUIRED)
target_link_libraries (selmo_interface PRIVATE CURL::libcurl)

