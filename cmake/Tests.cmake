find_package (GTest REQUIRED)
include (GoogleTest)

# Three test programs, one per library, each linking the smallest library its
# subjects need:
#   selmo_dsp_tests        the signal stages and the reverb: no framework at all
#   selmo_engine_tests     parameters, state and the processor, and the stages
#                          heard through the processor
#   selmo_interface_tests  the editor's bridges, the preset files, the update
#                          check and the Windows rules
# The web view tests (cmake/PageTests.cmake), the host-level tests, the soak and
# the fuzz targets are programs of their own.

# The long tests (the page files, the web view, the host session, the soak, the
# Windows headers) carry a COST: a fresh clone has no record of test times, so
# CTest would start tests in the order they are declared and leave the long
# ones running alone at the end; by cost it starts them first.

# The tests that open windows each run under a virtual display of their own,
# started so that CTest may start any number of them at once.
find_program (SELMO_XVFB Xvfb REQUIRED)
find_program (SELMO_XAUTH xauth REQUIRED)
set (SELMO_VIRTUAL_DISPLAY "${CMAKE_SOURCE_DIR}/scripts/with-virtual-display")

set (SELMO_TEST_ENVIRONMENT
    "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")

# The allocation counter replaces operators new and delete for the whole
# program. ThreadSanitizer's runtime brings its own, so under it the counter
# and the tests that need it stay out (they run in the other trees).
set (SELMO_NEEDS_ALLOCATION_COUNTER
    "/tests/support/AllocationCounter\\.cpp$|/RealtimeSafetyTest\\.cpp$|/SpaceReverbLayoutTest\\.cpp$|/ReverbRoutingTest\\.cpp$")

function (selmo_test_sources out_var)
    set (_sources)
    foreach (_pattern IN LISTS ARGN)
        file (GLOB _found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${_pattern}")
        list (APPEND _sources ${_found})
    endforeach()
    if (SELMO_SANITIZE MATCHES "thread")
        list (FILTER _sources EXCLUDE REGEX "${SELMO_NEEDS_ALLOCATION_COUNTER}")
    endif()
    set (${out_var} ${_sources} PARENT_SCOPE)
endfunction()

function (selmo_add_test_program name)
    add_executable (${name} ${ARGN})
    # The test files are compiled eight to a unit: most of each file's compile time is
    # the framework's headers, which a unit then reads once. Names at file scope
    # must therefore differ between test files of one program, anonymous namespace
    # or not. GCC warns about a test class deriving from a fixture in an anonymous
    # namespace once the file is included into a unit; in a test program that is
    # harmless.
    set_target_properties (${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options (${name} PRIVATE -Wno-subobject-linkage)
    endif()
    target_include_directories (${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions (${name} PRIVATE
        SELMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        SELMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests")
    gtest_discover_tests (${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${SELMO_TEST_ENVIRONMENT}")
endfunction()

# The tests in tests/dsp that play the stages through the processor, and the
# filter test that compares with the framework's own filter, need the engine.
set (SELMO_DSP_TESTS_THROUGH_ENGINE
    ColourRenderTest DopplerAndTouchTest FlightInProcessorTest KickLaunchTest LowAnchorTest
    MotionPassBlockSizeTest PanAndFilterTest PanicResetTest SaveEchoTest TptLowPassTest)
list (JOIN SELMO_DSP_TESTS_THROUGH_ENGINE "|" _through_engine)
set (_through_engine "/tests/dsp/(${_through_engine})\\.cpp$")

#===============================================================================
selmo_test_sources (_dsp_sources "reverb/*.cpp" "dsp/*.cpp" "support/AllocationCounter.cpp")
list (FILTER _dsp_sources EXCLUDE REGEX "${_through_engine}")
selmo_add_test_program (selmo_dsp_tests ${_dsp_sources})
target_link_libraries (selmo_dsp_tests PRIVATE selmo_dsp GTest::gtest GTest::gtest_main)

#===============================================================================
selmo_test_sources (_engine_sources "state/*.cpp" "processor/*.cpp" "dsp/*.cpp" "support/AllocationCounter.cpp"
                    "TestMain.cpp")
list (FILTER _engine_sources INCLUDE REGEX "/tests/(state|processor)/|${_through_engine}|/support/|/TestMain\\.cpp$")
selmo_add_test_program (selmo_engine_tests ${_engine_sources})
target_link_libraries (selmo_engine_tests PRIVATE selmo_engine selmo_preset_data GTest::gtest GTest::gmock)

#===============================================================================
selmo_test_sources (_interface_sources "editor/*.cpp" "presets/*.cpp" "update/*.cpp" "windows/*.cpp" "TestMain.cpp")
selmo_add_test_program (selmo_interface_tests ${_interface_sources})
target_link_libraries (selmo_interface_tests PRIVATE selmo_interface GTest::gtest GTest::gmock)
# The update tests run their own HTTPS server on the loopback interface.
find_package (OpenSSL REQUIRED)
target_link_libraries (selmo_interface_tests PRIVATE OpenSSL::SSL)

#===============================================================================
# A host's view of the built plug-in: loads the VST3 bundle through the
# framework's own VST3 hosting.
# Usage: selmo_add_host_program (NAME FOLDER): the tests in tests/FOLDER as a
# program that loads the built VST3 bundle by its path.
function (selmo_add_host_program name folder)
    file (GLOB _sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
    add_executable (${name} ${_sources} "${CMAKE_SOURCE_DIR}/tests/TestMain.cpp")
    target_link_libraries (${name} PRIVATE selmo_framework GTest::gtest)
    add_dependencies (${name} SELMO_VST3)
    target_compile_definitions (${name} PRIVATE
        SELMO_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:SELMO_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
endfunction()

selmo_add_host_program (selmo_host_tests host)
gtest_discover_tests (selmo_host_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${SELMO_TEST_ENVIRONMENT}")

# A long host session: the VST3 loaded into one process, audio rendering, the
# editor opened and closed many times; under a virtual display. Its waits are
# bounded by their conditions; the limit leaves room for a loaded machine.
selmo_add_host_program (selmo_editor_session_tests host/session)
add_test (NAME host.editorSession
    COMMAND "${SELMO_VIRTUAL_DISPLAY}" "$<TARGET_FILE:selmo_editor_session_tests>")
set_tests_properties (host.editorSession PROPERTIES
    TIMEOUT 1800
    COST 150
    ENVIRONMENT "${SELMO_TEST_ENVIRONMENT}")

# The window tests' virtual displays, started together as CTest starts them.
add_test (NAME scripts.virtualDisplaysStartTogether
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/scripts/virtual-displays-start-together.sh")

# The set-up's choice among the JUCE source revisions the archive offers.
add_test (NAME setup.juceVersion COMMAND bash "${CMAKE_SOURCE_DIR}/tests/scripts/setup-juce-version.sh")
add_test (NAME setup.frameworkPatchesApplyOnce
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/scripts/framework-patches-apply-once.sh" "${JUCE_SOURCE_DIR}")

# The long randomized render: scripts/soak runs it for as long as asked; here
# for about a minute.
file (GLOB SELMO_SOAK_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/soak/*.cpp")
add_executable (selmo_soak ${SELMO_SOAK_SOURCES})
target_link_libraries (selmo_soak PRIVATE selmo_engine)
target_include_directories (selmo_soak PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_test (NAME soak.minute COMMAND selmo_soak 60)
set_tests_properties (soak.minute PROPERTIES TIMEOUT 600 COST 60)
