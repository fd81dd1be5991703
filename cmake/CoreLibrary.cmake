# Everything in source/ goes into one static library that the plug-in, the
# tests and the benchmarks link, so the framework's modules compile once.
file (GLOB SELMO_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/state/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/dsp/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/editor/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/update/*.cpp")
# The plug-in entry point belongs to the plug-in target alone (cmake/Plugin.cmake).
list (FILTER SELMO_CORE_SOURCES EXCLUDE REGEX "/source/processor/PluginEntry\\.cpp$")
if (WIN32)
    file (GLOB SELMO_WINDOWS_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/windows/*.cpp")
    list (APPEND SELMO_CORE_SOURCES ${SELMO_WINDOWS_SOURCES})
endif()

add_library (selmo_core STATIC ${SELMO_CORE_SOURCES})

# The reverb's output is fixed to the bit (golden fixtures), and its lanes must compute
# exactly what the scalar code does: a * b + c stays a rounded product and a rounded sum,
# never a fused multiply-add, on every instruction set the kernels are built for.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    file (GLOB SELMO_REVERB_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/reverb/*.cpp")
    set_source_files_properties (${SELMO_REVERB_SOURCES} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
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

# The framework source we build against links the system's image and
# compression libraries instead of bundled copies.
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)
find_package (ZLIB REQUIRED)
target_link_libraries (selmo_core PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
