# The editor's page and everything it loads, embedded as the resource table
# BinaryData (target selmo_binary_data). The six files are first gathered in
# one folder of the build tree, under the names the page requests them by:
#
#   index.html, index.js, check_native_interop.js,
#   assets/MuseoModerno.woff2, assets/Comfortaa.woff2, assets/delka-logo.png
#
# The page and the logo are ours (web/). The framework's front-end library is
# taken from the JUCE source this build compiles against, so page and native
# side always speak the same protocol. The fonts come from the npm packages in
# package.json (installed by `npm ci`) and are never committed; their OFL
# licence texts are copied beside them.

set (SELMO_WEB_RESOURCES_DIR "${CMAKE_BINARY_DIR}/web-resources")

set (_selmo_juce_js "${JUCE_SOURCE_DIR}/modules/juce_gui_extra/native/javascript")
set (_selmo_fonts "${CMAKE_SOURCE_DIR}/node_modules/@fontsource-variable")

# Source and destination pairs, in the resource table's order.
set (_selmo_web_sources
    "${CMAKE_SOURCE_DIR}/web/index.html"
    "${_selmo_juce_js}/index.js"
    "${_selmo_juce_js}/check_native_interop.js"
    "${_selmo_fonts}/museomoderno/files/museomoderno-latin-wght-normal.woff2"
    "${_selmo_fonts}/comfortaa/files/comfortaa-latin-wght-normal.woff2"
    "${CMAKE_SOURCE_DIR}/web/assets/delka-logo.png")
set (_selmo_web_names
    index.html
    index.js
    check_native_interop.js
    assets/MuseoModerno.woff2
    assets/Comfortaa.woff2
    assets/delka-logo.png)

# Shipped beside the fonts, not embedded.
list (APPEND _selmo_licence_sources
    "${_selmo_fonts}/museomoderno/LICENSE"
    "${_selmo_fonts}/comfortaa/LICENSE")
list (APPEND _selmo_licence_names
    assets/MuseoModerno-OFL.txt
    assets/Comfortaa-OFL.txt)

set (_selmo_all_sources ${_selmo_web_sources} ${_selmo_licence_sources})
set (_selmo_all_names ${_selmo_web_names} ${_selmo_licence_names})

foreach (_source IN LISTS _selmo_all_sources)
    if (NOT EXISTS "${_source}")
        message (FATAL_ERROR "Missing page resource ${_source}\n"
                             "The fonts come from npm: run `npm ci` in ${CMAKE_SOURCE_DIR} "
                             "(scripts/test does this when node_modules is missing).")
    endif()
endforeach()

set (SELMO_WEB_RESOURCE_FILES)
set (_selmo_licences_copied)
list (LENGTH _selmo_all_sources _count)
math (EXPR _last "${_count} - 1")
foreach (_i RANGE ${_last})
    list (GET _selmo_all_sources ${_i} _source)
    list (GET _selmo_all_names ${_i} _name)
    set (_dest "${SELMO_WEB_RESOURCES_DIR}/${_name}")
    add_custom_command (OUTPUT "${_dest}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${_source}" "${_dest}"
        DEPENDS "${_source}"
        COMMENT "Page resource ${_name}"
        VERBATIM)
    list (FIND _selmo_web_names "${_name}" _embedded)
    if (_embedded EQUAL -1)
        list (APPEND _selmo_licences_copied "${_dest}")
    else()
        list (APPEND SELMO_WEB_RESOURCE_FILES "${_dest}")
    endif()
endforeach()

juce_add_binary_data (selmo_binary_data
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${SELMO_WEB_RESOURCE_FILES})

# The licence texts have no consumer in the build graph; this keeps them in step.
add_custom_target (selmo_web_licences DEPENDS ${_selmo_licences_copied})
add_dependencies (selmo_binary_data selmo_web_licences)
