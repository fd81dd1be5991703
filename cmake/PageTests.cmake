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
