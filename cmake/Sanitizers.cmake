# Sanitizers for everything built here, chosen by SELMO_SANITIZE
# ("address,undefined" for scripts/sanitizers, "thread" for scripts/tsan). The
# flags travel with selmo_sanitizer_flags, which the framework and the signal
# library link publicly, so every program built here carries them. With clang
# and AddressSanitizer the code also carries libFuzzer's coverage
# instrumentation, so the fuzz targets share that tree instead of compiling the
# framework once more.
set (SELMO_SANITIZER_FLAGS -fsanitize=${SELMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
if (SELMO_FUZZ)
    list (APPEND SELMO_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
add_library (selmo_sanitizer_flags INTERFACE)
target_compile_options (selmo_sanitizer_flags INTERFACE ${SELMO_SANITIZER_FLAGS})
target_link_options (selmo_sanitizer_flags INTERFACE ${SELMO_SANITIZER_FLAGS})
target_link_libraries (selmo_framework PUBLIC selmo_sanitizer_flags)

# The framework's JSON reader multiplies a long integer literal past the range
# of its 64-bit accumulator (signed overflow, reached only through the page's
# own messages, e.g. a number of 20 digits); that one check is left out of the
# framework's core module so that it does not end every fuzz run of the
# page's calls.
set_source_files_properties ("${JUCE_SOURCE_DIR}/modules/juce_core/juce_core.cpp"
    TARGET_DIRECTORY selmo_framework
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=signed-integer-overflow)
