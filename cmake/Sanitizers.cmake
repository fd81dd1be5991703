# Sanitizers for everything that links the core library, chosen by
# SELMO_SANITIZE ("address,undefined" for scripts/sanitizers, "thread" for
# scripts/tsan). With clang and AddressSanitizer the code also carries
# libFuzzer's coverage instrumentation, so the fuzz targets share that tree
# instead of compiling the framework once more.
set (SELMO_SANITIZER_FLAGS -fsanitize=${SELMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
if (SELMO_FUZZ)
    list (APPEND SELMO_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
target_compile_options (selmo_core PUBLIC ${SELMO_SANITIZER_FLAGS})
target_link_options (selmo_core PUBLIC ${SELMO_SANITIZER_FLAGS})
