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
    NEEDS_WEB_BROWSER TRUE
    NEEDS_CURL TRUE
    VST3_CATEGORIES Fx
    AAX_IDENTIFIER com.delka.selmo
    AAX_CATEGORY AAX_ePlugInCategory_Effect
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources (SELMO PRIVATE "${CMAKE_SOURCE_DIR}/source/processor/PluginEntry.cpp")
target_link_libraries (SELMO PRIVATE selmo_core)
juce_link_with_embedded_linux_subprocess (SELMO)
