# The factory presets, embedded as the PresetData resource table. The files are
# listed in byte order of their names so that the table's order is the same on
# every machine.
file (GLOB SELMO_PRESET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/presets/*.xml")
list (SORT SELMO_PRESET_FILES COMPARE STRING)

list (LENGTH SELMO_PRESET_FILES SELMO_PRESET_COUNT)
if (NOT SELMO_PRESET_COUNT EQUAL 66)
    message (FATAL_ERROR "presets/ holds ${SELMO_PRESET_COUNT} files, expected 66 (scripts/make-presets.py writes them)")
endif()

juce_add_binary_data (selmo_preset_data
    HEADER_NAME PresetData.h
    NAMESPACE PresetData
    SOURCES ${SELMO_PRESET_FILES})
