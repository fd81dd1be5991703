set (SELMO_FORMATS VST3 Standalone)
if (AAX_SDK_PATH)
    juce_set_aax_sdk_path ("${AAX_SDK_PATH}")
    list (APPEND SELMO_FORMATS AAX)
endif()

juce_add_plugin (SELMO
    PRODUCT_NAME "SELMO"
    DESCRIPTION "SELMO"
    COMPANY_NAME "Delka"
    PLUGIN_MANUFACTURER_CODE Dlka
    PLUGIN_CODE Selm
    VERSION "${PROJECT_VERSION}"
    FORMATS ${SELMO_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    # The web view and its helper program come with selmo_framework, and the
    # update check links libcurl itself (cmake/Libraries.cmake).
    NEEDS_WEB_BROWSER FALSE
    NEEDS_CURL FALSE
    VST3_CATEGORIES Fx
    AAX_IDENTIFIER com.delka.selmo
    AAX_CATEGORY AAX_ePlugInCategory_Effect
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources (SELMO PRIVATE "${CMAKE_SOURCE_DIR}/source/editor/PluginEntry.cpp")
target_link_libraries (SELMO PRIVATE selmo_interface)
