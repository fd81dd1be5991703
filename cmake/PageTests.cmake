# The page in headless Chromium (node's test runner with playwright-core),
# served from the same files that the build embeds. One test per file, so that
# CTest spreads them over the cores; each file starts one browser for all its
# cases. The limit is several times what the slowest file needs on a busy
# two-core machine.

find_program (SELMO_NODE node REQUIRED)
set (SELMO_CHROMIUM "/usr/bin/chromium" CACHE FILEPATH "Chromium for the page tests")

file (GLOB SELMO_PAGE_TEST_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/web/*.test.mjs")
foreach (_file IN LISTS SELMO_PAGE_TEST_FILES)
    get_filename_component (_name "${_file}" NAME)
    string (REGEX REPLACE "\\.test\\.mjs$" "" _name "${_name}")
    add_test (NAME page.${_name}
        COMMAND "${SELMO_NODE}" --test "${_file}"
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
    set_tests_properties (page.${_name} PROPERTIES
        TIMEOUT 1200
        COST 200
        ENVIRONMENT
            "SELMO_WEB_RESOURCES=${SELMO_WEB_RESOURCES_DIR};SELMO_CHROMIUM=${SELMO_CHROMIUM};SELMO_PARAMETER_TABLE=${SELMO_PARAMETER_TABLE}")
endforeach()

# The real editor in the real web view, under a virtual display. The framework's
# web view runs a helper program that loads the code it shows the page from as
# a shared object, as it does inside a plug-in host; so the tests live in a
# shared library, and the program that runs them only calls into it.
file (GLOB SELMO_WEBVIEW_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/editor/webview/*.cpp")
list (FILTER SELMO_WEBVIEW_TEST_SOURCES EXCLUDE REGEX "/WebViewTestLauncher\\.cpp$")
add_library (selmo_webview_test_library SHARED ${SELMO_WEBVIEW_TEST_SOURCES})
# The tests look at the editor's windows on the display through Xlib themselves.
find_package (X11 REQUIRED)
target_link_libraries (selmo_webview_test_library PRIVATE selmo_interface GTest::gtest X11::X11)
target_include_directories (selmo_webview_test_library PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_executable (selmo_webview_tests "${CMAKE_SOURCE_DIR}/tests/editor/webview/WebViewTestLauncher.cpp")
target_link_libraries (selmo_webview_tests PRIVATE selmo_webview_test_library)
add_test (NAME editor.webview
    COMMAND "${SELMO_VIRTUAL_DISPLAY}" "$<TARGET_FILE:selmo_webview_tests>")
# Its waits are bounded by their conditions, generously (PageScript.h); on a
# loaded two-core machine the whole program needs up to about 15 minutes.
set_tests_properties (editor.webview PROPERTIES
    TIMEOUT 1800
    COST 200
    ENVIRONMENT "${SELMO_TEST_ENVIRONMENT}")

# The resource tests compare what is embedded with the gathered files.
target_compile_definitions (selmo_interface_tests PRIVATE SELMO_WEB_RESOURCES_DIR="${SELMO_WEB_RESOURCES_DIR}")

# A host killed with its editor open leaves no web view helper behind.
add_test (NAME editor.helperEndsWithHost
    COMMAND "${SELMO_VIRTUAL_DISPLAY}"
        "${CMAKE_SOURCE_DIR}/tests/editor/webview/helper-ends-with-host.sh" "$<TARGET_FILE:SELMO_Standalone>")
set_tests_properties (editor.helperEndsWithHost PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)

# The standalone window's page sits below its banner from the first layout on:
# a few launches, each bounded by its start-up and a short steady wait.
add_test (NAME editor.standaloneWebViewBelowBanner
    COMMAND "${SELMO_VIRTUAL_DISPLAY}"
        "${CMAKE_SOURCE_DIR}/tests/editor/webview/standalone-web-view-below-banner.sh" "$<TARGET_FILE:SELMO_Standalone>" 3)
set_tests_properties (editor.standaloneWebViewBelowBanner PROPERTIES TIMEOUT 600 COST 30)
