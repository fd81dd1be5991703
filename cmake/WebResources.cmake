# The editor's page and everything it loads, embedded as the resource table
# BinaryData (target selmo_binary_data). The files are first gathered in one
# folder of the build tree, under the paths the page requests them by:
#
#   index.html                 built from web/page.html, its style files and
#                              modules, all inline (scripts/inline-page.mjs),
#                              with the parameter table the build writes
#                              (cmake/ParameterTable.cmake) as one more module
#   index.js, check_native_interop.js
#                              the framework's front-end library, taken from the
#                              JUCE source this build compiles against, so page
#                              and native side always speak the same protocol
#   assets/MuseoModerno.woff2, assets/Comfortaa.woff2
#                              the fonts, from the npm packages in package.json
#                              (installed by `npm ci`), never committed; their
#                              OFL licence texts are copied beside them
#   assets/...                 every file under web/assets, at its path there
#
# The framework's resource generator keeps only file names, so the paths go
# into a generated table of their own (WebResourcePaths.h), in the same order
# as the generator's lists; the resource provider looks a request up there.

set (SELMO_WEB_RESOURCES_DIR "${CMAKE_BINARY_DIR}/web-resources")

set (_selmo_juce_js "${JUCE_SOURCE_DIR}/modules/juce_gui_extra/native/javascript")
set (_selmo_fonts "${CMAKE_SOURCE_DIR}/node_modules/@fontsource-variable")
set (_selmo_web "${CMAKE_SOURCE_DIR}/web")

# Copied files: sources and their paths in the resource folder, in table order.
set (_selmo_copy_sources
    "${_selmo_juce_js}/index.js"
    "${_selmo_juce_js}/check_native_interop.js"
    "${_selmo_fonts}/museomoderno/files/museomoderno-latin-wght-normal.woff2"
    "${_selmo_fonts}/comfortaa/files/comfortaa-latin-wght-normal.woff2")
set (_selmo_copy_paths
    index.js
    check_native_interop.js
    assets/MuseoModerno.woff2
    assets/Comfortaa.woff2)

file (GLOB_RECURSE _selmo_assets CONFIGURE_DEPENDS LIST_DIRECTORIES false "${_selmo_web}/assets/*")
list (SORT _selmo_assets)
foreach (_asset IN LISTS _selmo_assets)
    file (RELATIVE_PATH _path "${_selmo_web}" "${_asset}")
    list (APPEND _selmo_copy_sources "${_asset}")
    list (APPEND _selmo_copy_paths "${_path}")
endforeach()
set (_selmo_embedded_paths index.html ${_selmo_copy_paths})

# Shipped beside the fonts, not embedded.
list (APPEND _selmo_licence_sources
    "${_selmo_fonts}/museomoderno/LICENSE"
    "${_selmo_fonts}/comfortaa/LICENSE")
list (APPEND _selmo_licence_paths
    assets/MuseoModerno-OFL.txt
    assets/Comfortaa-OFL.txt)

set (_selmo_all_sources ${_selmo_copy_sources} ${_selmo_licence_sources})
set (_selmo_all_paths ${_selmo_copy_paths} ${_selmo_licence_paths})

foreach (_source IN LISTS _selmo_all_sources)
    if (NOT EXISTS "${_source}")
        message (FATAL_ERROR "Missing page resource ${_source}\n"
                             "The fonts come from npm: run `npm ci` in ${CMAKE_SOURCE_DIR} "
                             "(scripts/test does this when node_modules is missing).")
    endif()
endforeach()

# The page: rebuilt whenever any of its sources changes.
find_program (SELMO_NODE node REQUIRED)
file (GLOB_RECURSE _selmo_page_sources CONFIGURE_DEPENDS LIST_DIRECTORIES false
    "${_selmo_web}/*.html" "${_selmo_web}/*.css" "${_selmo_web}/*.mjs" "${_selmo_web}/*.json")
set (_selmo_page "${SELMO_WEB_RESOURCES_DIR}/index.html")
add_custom_command (OUTPUT "${_selmo_page}"
    COMMAND "${SELMO_NODE}" "${CMAKE_SOURCE_DIR}/scripts/inline-page.mjs" "${_selmo_web}" "${_selmo_page}"
        "${SELMO_PARAMETER_TABLE}"
    # The table's file belongs to another target's command: naming the target
    # orders the two, and naming its writer remakes the page when it changes.
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/inline-page.mjs" ${_selmo_page_sources}
        selmo_parameter_table selmo_parameter_table_writer
    COMMENT "Page resource index.html"
    VERBATIM)

set (SELMO_WEB_RESOURCE_FILES "${_selmo_page}")
set (_selmo_licences_copied)
list (LENGTH _selmo_all_sources _count)
math (EXPR _last "${_count} - 1")
foreach (_i RANGE ${_last})
    list (GET _selmo_all_sources ${_i} _source)
    list (GET _selmo_all_paths ${_i} _path)
    set (_dest "${SELMO_WEB_RESOURCES_DIR}/${_path}")
    add_custom_command (OUTPUT "${_dest}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${_source}" "${_dest}"
        DEPENDS "${_source}"
        COMMENT "Page resource ${_path}"
        VERBATIM)
    list (FIND _selmo_copy_paths "${_path}" _embedded)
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

# The request paths, entry i belonging to entry i of BinaryData's lists.
set (_selmo_path_entries "")
foreach (_path IN LISTS _selmo_embedded_paths)
    string (APPEND _selmo_path_entries "    \"${_path}\",\n")
endforeach()
list (LENGTH _selmo_embedded_paths _selmo_path_count)
set (_selmo_paths_dir "${CMAKE_BINARY_DIR}/web-resource-paths")
file (CONFIGURE OUTPUT "${_selmo_paths_dir}/WebResourcePaths.h" CONTENT
"#pragma once
// Generated by cmake/WebResources.cmake from the files under web/: the path of
// each embedded file under the page's root, in the order of BinaryData's
// namedResourceList and originalFilenames.

namespace WebResourcePaths
{
inline constexpr int count = ${_selmo_path_count};
inline constexpr const char* paths[count] = {
${_selmo_path_entries}};
} // namespace WebResourcePaths
")
target_include_directories (selmo_binary_data INTERFACE "${_selmo_paths_dir}")

# The licence texts have no consumer in the build graph; this keeps them in step.
add_custom_target (selmo_web_licences DEPENDS ${_selmo_licences_copied})
add_dependencies (selmo_binary_data selmo_web_licences)
