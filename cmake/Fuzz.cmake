# libFuzzer targets (tests/fuzz), one program per input the plug-in takes from
# outside. Built in the sanitizer tree; scripts/fuzz runs one.
file (GLOB SELMO_FUZZ_SUPPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp")
list (FILTER SELMO_FUZZ_SUPPORT_SOURCES EXCLUDE REGEX "Fuzzer\\.cpp$")
add_library (selmo_fuzz_support STATIC ${SELMO_FUZZ_SUPPORT_SOURCES})
target_link_libraries (selmo_fuzz_support PUBLIC selmo_interface)

function (selmo_add_fuzz_target name source)
    add_executable (fuzz_${name} "${CMAKE_SOURCE_DIR}/tests/fuzz/${source}")
    target_link_libraries (fuzz_${name} PRIVATE selmo_fuzz_support)
    target_link_options (fuzz_${name} PRIVATE -fsanitize=fuzzer)
    list (APPEND SELMO_FUZZ_TARGETS fuzz_${name})
    set (SELMO_FUZZ_TARGETS "${SELMO_FUZZ_TARGETS}" PARENT_SCOPE)
endfunction()

selmo_add_fuzz_target (state_chunk StateChunkFuzzer.cpp)
selmo_add_fuzz_target (preset_xml PresetXmlFuzzer.cpp)
selmo_add_fuzz_target (curve_text CurveTextFuzzer.cpp)
selmo_add_fuzz_target (native_functions NativeFunctionFuzzer.cpp)
add_custom_target (selmo_fuzz_targets DEPENDS ${SELMO_FUZZ_TARGETS})
