# The signal tests as they run on CPUs other than this x86-64-v4 one with FMA.
#
# The C library's maths takes other code paths on a CPU without FMA, which round otherwise
# in the last place now and then: the golden renders then compare levels instead of bits
# (tests/support/MathsLibraryKey.h). glibc can be told to take those paths here.
if (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND NOT SELMO_SANITIZE)
    set (_without_fma "GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2")
    add_test (NAME dsp.goldenRendersWithoutFma
        COMMAND selmo_dsp_tests "--gtest_filter=Spaces/GoldenImpulse.*")
    add_test (NAME engine.goldenRendersWithoutFma
        COMMAND selmo_engine_tests "--gtest_filter=Settings/EngineGoldenRender.*")
    set_tests_properties (dsp.goldenRendersWithoutFma engine.goldenRendersWithoutFma PROPERTIES
        ENVIRONMENT "${SELMO_TEST_ENVIRONMENT};${_without_fma}")
endif()

# The functions built for several instruction sets (source/dsp/WideRegisterClones.h) are
# picked by the loader, and on a CPU with x86-64-v4 it never picks their AVX2 builds, which
# most users' CPUs run. So the signal code and the engine are linked once more with those
# builds left out (SELMO_WIDE_WITHOUT_X86_64_V4), the loader here then picking AVX2, and the
# signal tests and the engine's golden renders run on them as the "avx2.*" tests. Only the files
# that include WideRegisterClones.h are compiled again; every other object, the test
# programs' and the framework's included, is the main tree's.
# GCC on x86-64 ELF only, where the several builds exist; not in the sanitizer trees.
if (NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
         AND NOT APPLE AND NOT WIN32 AND NOT SELMO_SANITIZE))
    return()
endif()

# Usage: selmo_link_without_x86_64_v4 (ORIGINAL COPY KIND [DEPENDENCY COPIED_DEPENDENCY ...])
# Adds COPY (STATIC or EXECUTABLE): ORIGINAL's sources that include WideRegisterClones.h,
# compiled again with its options and usage requirements, and ORIGINAL's objects of all the
# others; its link dependencies are swapped for their copies as listed.
function (selmo_link_without_x86_64_v4 original copy kind)
    get_target_property (_sources ${original} SOURCES)
    set (_recompiled)
    set (_reused_pattern "")
    foreach (_source IN LISTS _sources)
        file (STRINGS "${_source}" _includes REGEX "#include \"(dsp/)?WideRegisterClones\\.h\"")
        if (_includes)
            list (APPEND _recompiled "${_source}")
            file (RELATIVE_PATH _relative "${CMAKE_SOURCE_DIR}" "${_source}")
            string (REGEX REPLACE "([.+])" "\\\\\\1" _relative "${_relative}")
            string (APPEND _reused_pattern "|/${_relative}\\.o$")
        endif()
    endforeach()
    set (_objects "$<TARGET_OBJECTS:${original}>")
    if (_reused_pattern)
        string (SUBSTRING "${_reused_pattern}" 1 -1 _reused_pattern)
        set (_objects "$<FILTER:${_objects},EXCLUDE,${_reused_pattern}>")
    endif()
    if (kind STREQUAL "EXECUTABLE")
        add_executable (${copy} ${_recompiled} ${_objects})
    else()
        add_library (${copy} ${kind} ${_recompiled} ${_objects})
    endif()
    add_dependencies (${copy} ${original})
    foreach (_property
             COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES LINK_OPTIONS
             INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
             INTERFACE_LINK_LIBRARIES)
        get_target_property (_value ${original} ${_property})
        if (NOT _value)
            continue()
        endif()
        set (_pairs ${ARGN})
        while (_pairs)
            list (POP_FRONT _pairs _from _to)
            list (TRANSFORM _value REPLACE "^${_from}$" "${_to}")
        endwhile()
        set_property (TARGET ${copy} PROPERTY ${_property} "${_value}")
    endforeach()
endfunction()

selmo_link_without_x86_64_v4 (selmo_dsp selmo_dsp_avx2 STATIC)
target_compile_definitions (selmo_dsp_avx2 PUBLIC SELMO_WIDE_WITHOUT_X86_64_V4)
selmo_link_without_x86_64_v4 (selmo_engine selmo_engine_avx2 STATIC selmo_dsp selmo_dsp_avx2)

# Every signal test (the reverb's golden impulses and its lanes against the scalar code, the
# stages' wide runs against their references); of the engine's tests, its golden renders.
selmo_link_without_x86_64_v4 (selmo_dsp_tests selmo_dsp_avx2_tests EXECUTABLE selmo_dsp selmo_dsp_avx2)
selmo_link_without_x86_64_v4 (selmo_engine_tests selmo_engine_avx2_tests EXECUTABLE selmo_engine selmo_engine_avx2)
# The check that the loader picked the AVX2 builds, so that these tests cannot quietly run
# the x86-64-v4 ones again.
target_sources (selmo_engine_avx2_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/dsp/WideVersionInUseTest.cpp")

# Each program runs as one test, in one process: as many processes as tests would take four
# times as long, and CI has two cores.
add_test (NAME avx2.signalTests COMMAND selmo_dsp_avx2_tests)
add_test (NAME avx2.engineGoldenRenders
    COMMAND selmo_engine_avx2_tests "--gtest_filter=Settings/EngineGoldenRender.*:WideVersionInUse.*")
set_tests_properties (avx2.signalTests avx2.engineGoldenRenders PROPERTIES
    ENVIRONMENT "${SELMO_TEST_ENVIRONMENT};SELMO_EXPECT_WIDE_VERSION=avx2")
