# Everything in source/ goes into one static library that the plug-in, the
# tests and the benchmarks link, so the framework's modules compile once.
file (GLOB SELMO_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/state/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/dsp/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/presets/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/editor/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/update/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/windows/*.cpp")
# The plug-in entry point belongs to the plug-in target alone (cmake/Plugin.cmake).
list (FILTER SELMO_CORE_SOURCES EXCLUDE REGEX "/source/processor/PluginEntry\\.cpp$")
# The Windows rules are built and tested everywhere; only the files that call
# the system itself differ: *Win32.cpp on Windows, *Posix.cpp elsewhere.
if (WIN32)
    list (FILTER SELMO_CORE_SOURCES EXCLUDE REGEX "Posix\\.cpp$")
else()
    list (FILTER SELMO_CORE_SOURCES EXCLUDE REGEX "Win32\\.cpp$")
endif()

add_library (selmo_core STATIC ${SELMO_CORE_SOURCES})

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
# The reverb's output is fixed to the bit (golden fixtures), and its lanes must compute
# exactly what the scalar code does: a * b + c stays a rounded product and a rounded sum,
# never a fused multiply-add, on every instruction set the kernels are built for.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    file (GLOB SELMO_REVERB_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp")
    set_source_files_properties (${SELMO_REVERB_SOURCES} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
endif()

# The library is position-independent (the VST3 links it into a shared object), and then
# GCC treats every function as replaceable at load time and will not inline one into
# another. The motion engine calls its small per-sample functions across that line
# thousands of times per block; nothing here is meant to be replaced at load time.
# Link-time optimisation lets the block engine inline the stages' per-sample calls across
# files; the objects stay fat, so a link without the linker plug-in still gets working code.
# GCC only: clang already assumes no interposition, and the sanitizer tree (clang) links
# without an LTO plug-in.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    file (GLOB SELMO_ENGINE_SOURCES CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/source/dsp/*.cpp"
        "${CMAKE_SOURCE_DIR}/source/processor/*.cpp")
    # Floating-point operations never trap here (nobody reads the exception flags), which
    # lets GCC turn per-sample compares into selects and run such loops on several samples
    # at once; every operation still rounds as written, and a * b + c is never fused, so the
    # output is the same to the bit on every machine and instruction set.
    set_source_files_properties (${SELMO_ENGINE_SOURCES} PROPERTIES COMPILE_OPTIONS
        "-fno-semantic-interposition;-flto=auto;-ffat-lto-objects;-fno-trapping-math;-ffp-contract=off")
endif()

target_link_libraries (selmo_core
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions (selmo_core
    PUBLIC
        JUCE_WEB_BROWSER=1
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        SELMO_PRODUCT_NAME="SELMO"
        SELMO_MANUFACTURER_NAME="Delka"
        SELMO_VERSION_STRING="${PROJECT_VERSION}"
    INTERFACE
        $<TARGET_PROPERTY:selmo_core,COMPILE_DEFINITIONS>)

target_include_directories (selmo_core
    PUBLIC "${CMAKE_SOURCE_DIR}/source"
    INTERFACE $<TARGET_PROPERTY:selmo_core,INCLUDE_DIRECTORIES>)

# The web view and the update request need these on Linux; linking them
# publicly lets every executable that opens the editor resolve them.
if (UNIX AND NOT APPLE)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (SELMO_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
    pkg_check_modules (SELMO_CURL REQUIRED IMPORTED_TARGET libcurl)
    target_link_libraries (selmo_core PUBLIC PkgConfig::SELMO_WEBKIT PkgConfig::SELMO_CURL)
endif()

# Windows builds show the page in WebView2, linked statically from the
# WebView2 NuGet package that the framework's find script looks for.
if (WIN32)
    list (APPEND CMAKE_MODULE_PATH "${JUCE_CMAKE_UTILS_DIR}")
    find_package (WebView2 REQUIRED)
    target_link_libraries (selmo_core PUBLIC juce::juce_webview2)
    target_compile_definitions (selmo_core PUBLIC JUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1)
endif()

# The framework source we build against links the system's image and
# compression libraries instead of bundled copies.
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)
find_package (ZLIB REQUIRED)
target_link_libraries (selmo_core PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
