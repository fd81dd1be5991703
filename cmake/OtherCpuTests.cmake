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
