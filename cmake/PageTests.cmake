# The page in headless Chromium (node's test runner with playwright-core),
# served from the same files that the build embeds.

find_program (SELMO_NODE node REQUIRED)
set (SELMO_CHROMIUM "/usr/bin/chromium" CACHE FILEPATH "Chromium for the page tests")

add_test (NAME page.chromium
    COMMAND "${SELMO_NODE}" --test "${CMAKE_SOURCE_DIR}/tests/web/"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
set_tests_properties (page.chromium PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "SELMO_WEB_RESOURCES=${SELMO_WEB_RESOURCES_DIR};SELMO_CHROMIUM=${SELMO_CHROMIUM}")

# The real editor in the real web view, under a virtual display. Its own
# program, so that the display-free unit tests never need one.
find_program (SELMO_XVFB_RUN xvfb-run REQUIRED)
file (GLOB SELMO_WEBVIEW_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/editor/webview/*.cpp")
add_executable (selmo_webview_tests ${SELMO_WEBVIEW_TEST_SOURCES})
target_link_libraries (selmo_webview_tests PRIVATE selmo_core GTest::gtest)
target_include_directories (selmo_webview_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_test (NAME editor.webview
    COMMAND "${SELMO_XVFB_RUN}" -a -s "-screen 0 1280x1024x24" "$<TARGET_FILE:selmo_webview_tests>")
# Alone, because a loaded machine slows the web view's helper past the
# framework's grace period for quitting (see WebViewTestMain.cpp).
set_tests_properties (editor.webview PROPERTIES
    RUN_SERIAL TRUE
    TIMEOUT 600
    ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")

# The resource tests compare what is embedded with the gathered files.
target_compile_definitions (selmo_tests PRIVATE SELMO_WEB_RESOURCES_DIR="${SELMO_WEB_RESOURCES_DIR}")

# A host killed with its editor open leaves no web view helper behind.
add_test (NAME editor.helperEndsWithHost
    COMMAND "${SELMO_XVFB_RUN}" -a -s "-screen 0 1280x1024x24"
        "${CMAKE_SOURCE_DIR}/tests/editor/webview/helper-ends-with-host.sh" "$<TARGET_FILE:SELMO_Standalone>")
set_tests_properties (editor.helperEndsWithHost PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
