find_package (GTest REQUIRED)
include (GoogleTest)

file (GLOB_RECURSE SELMO_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
list (FILTER SELMO_TEST_SOURCES EXCLUDE REGEX "/tests/host/")
list (FILTER SELMO_TEST_SOURCES EXCLUDE REGEX "/tests/editor/webview/") # needs a display: cmake/PageTests.cmake
list (FILTER SELMO_TEST_SOURCES EXCLUDE REGEX "/tests/soak/") # its own program, below
list (FILTER SELMO_TEST_SOURCES EXCLUDE REGEX "/tests/fuzz/") # libFuzzer targets: cmake/Fuzz.cmake
if (SELMO_SANITIZE MATCHES "thread")
    # ThreadSanitizer's runtime brings operators new and delete of its own, which
    # the allocation counter's would clash with; its tests stay in the other trees.
    list (FILTER SELMO_TEST_SOURCES EXCLUDE REGEX
        "/tests/support/AllocationCounter\\.cpp$|/RealtimeSafetyTest\\.cpp$|/SpaceReverbLayoutTest\\.cpp$|/ReverbRoutingTest\\.cpp$")
endif()

add_executable (selmo_tests ${SELMO_TEST_SOURCES})
target_link_libraries (selmo_tests PRIVATE selmo_core GTest::gtest GTest::gmock)
# The update tests run their own HTTPS server on the loopback interface.
find_package (OpenSSL REQUIRED)
target_link_libraries (selmo_tests PRIVATE OpenSSL::SSL)
target_include_directories (selmo_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_compile_definitions (selmo_tests PRIVATE
    SELMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SELMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests")
gtest_discover_tests (selmo_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")

# A host's view of the built plug-in: loads the VST3 bundle through the
# framework's own VST3 hosting.
file (GLOB SELMO_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
add_executable (selmo_host_tests ${SELMO_HOST_TEST_SOURCES} "${CMAKE_SOURCE_DIR}/tests/TestMain.cpp")
target_link_libraries (selmo_host_tests PRIVATE selmo_core GTest::gtest)
add_dependencies (selmo_host_tests SELMO_VST3)
target_compile_definitions (selmo_host_tests PRIVATE
    SELMO_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:SELMO_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
gtest_discover_tests (selmo_host_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")

# The set-up's choice among the JUCE source revisions the archive offers.
add_test (NAME setup.juceVersion COMMAND bash "${CMAKE_SOURCE_DIR}/tests/scripts/setup-juce-version.sh")

# The long randomized render: scripts/soak runs it for as long as asked; here
# for about a minute.
file (GLOB SELMO_SOAK_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/soak/*.cpp")
add_executable (selmo_soak ${SELMO_SOAK_SOURCES})
target_link_libraries (selmo_soak PRIVATE selmo_core)
target_include_directories (selmo_soak PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_test (NAME soak.minute COMMAND selmo_soak 60)
set_tests_properties (soak.minute PROPERTIES TIMEOUT 600)
