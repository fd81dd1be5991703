# The framework's modules, compiled once per build tree into selmo_framework.
#
# Each JUCE module is an interface library that carries its source files, so
# every target linking one would compile those files again: the plug-in's own
# shared code, made by juce_add_plugin, would build a second copy beside ours.
# Here the modules' sources are taken into one static library and removed from
# the module targets, which keep their include paths, definitions and system
# libraries. Everything that uses the framework links selmo_framework.
#
# One configuration for all of them, so a module compiled here means the same
# to every file that includes its headers:
#   - the web view is built in (its WebKitGTK and GTK libraries are loaded at
#     run time by the web view's helper process, so nothing links them);
#   - the framework's own HTTP client stays out (the update check speaks
#     through libcurl itself, on the interface side);
#   - inside a plug-in host, the web view's helper is the small program the
#     framework embeds, as the plug-in needs; a standalone program forks itself.

set (SELMO_FRAMEWORK_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils juce_dsp)

add_library (selmo_framework STATIC)

foreach (_module IN LISTS SELMO_FRAMEWORK_MODULES)
    get_target_property (_sources ${_module} INTERFACE_SOURCES)
    if (_sources)
        target_sources (selmo_framework PRIVATE ${_sources})
    endif()
    set_property (TARGET ${_module} PROPERTY INTERFACE_SOURCES "")
endforeach()

target_link_libraries (selmo_framework
    PUBLIC
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_config_flags)

target_compile_definitions (selmo_framework
    PUBLIC
        JUCE_WEB_BROWSER=1
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
    PRIVATE
        # Names the plug-in to screen readers on Windows and macOS, as the
        # plug-in's own copy of the modules did.
        JucePlugin_Name="SELMO")

if (UNIX AND NOT APPLE)
    # The web view's headers only; the libraries are opened at run time.
    target_link_libraries (selmo_framework PRIVATE juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS)
    juce_link_with_embedded_linux_subprocess (selmo_framework)
endif()

# Windows builds show the page in WebView2, linked statically from the
# WebView2 NuGet package that the framework's find script looks for.
if (WIN32)
    list (APPEND CMAKE_MODULE_PATH "${JUCE_CMAKE_UTILS_DIR}")
    find_package (WebView2 REQUIRED)
    target_link_libraries (selmo_framework PUBLIC juce::juce_webview2)
    target_compile_definitions (selmo_framework PUBLIC JUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1)
endif()

# The framework source we build against links the system's image and
# compression libraries instead of bundled copies.
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)
find_package (ZLIB REQUIRED)
target_link_libraries (selmo_framework PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
