# Sanitizers for the project's own code, chosen by SELMO_SANITIZE
# ("address,undefined" for scripts/sanitizers, "thread" for scripts/tsan). The
# flags travel with selmo_sanitizer_flags, which the signal library links
# publicly, so the engine, the interface, the tests and the fuzz targets all
# carry them. With clang and AddressSanitizer the code also carries libFuzzer's
# coverage instrumentation, so the fuzz targets share that tree.
set (SELMO_SANITIZER_FLAGS -fsanitize=${SELMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
if (SELMO_FUZZ)
    list (APPEND SELMO_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
add_library (selmo_sanitizer_flags INTERFACE)
target_compile_options (selmo_sanitizer_flags INTERFACE ${SELMO_SANITIZER_FLAGS})
target_link_options (selmo_sanitizer_flags INTERFACE ${SELMO_SANITIZER_FLAGS})

if (SELMO_SANITIZE MATCHES "thread")
    # ThreadSanitizer must see every memory access of every thread, the
    # framework's included, or it reports races that are none.
    target_link_libraries (selmo_framework PUBLIC selmo_sanitizer_flags)
else()
    # AddressSanitizer and UndefinedBehaviorSanitizer check the code they were
    # compiled into and mix freely with code built without them; the allocator
    # is replaced for the whole program either way. The framework is not what
    # these trees test, so it is built plainly and quickly: this saves most of
    # the tree's compile time.
    target_compile_options (selmo_framework PRIVATE -O1 -g0)

    # Except where it reads outside input: its text, JSON and XML readers
    # (juce_core) and the web view with its message path (juce_gui_extra) are
    # checked for undefined behaviour too, as our own code is. A signed overflow
    # in a number the update server sends is found there, not in our code.
    if (SELMO_SANITIZE MATCHES "undefined")
        get_target_property (_framework_sources selmo_framework SOURCES)
        list (FILTER _framework_sources INCLUDE REGEX "/(juce_core/juce_core|juce_gui_extra/juce_gui_extra)\\.cpp$")
        set_source_files_properties (${_framework_sources} PROPERTIES
            COMPILE_OPTIONS "-fsanitize=undefined;-fno-sanitize-recover=all;-fno-omit-frame-pointer")
        # Every program that links the framework then needs the sanitizer's runtime.
        target_link_options (selmo_framework INTERFACE -fsanitize=undefined)
    endif()
endif()
