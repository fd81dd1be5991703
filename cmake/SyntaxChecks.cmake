# Checks that parse the code without compiling it to objects, with the flags of
# the target it belongs to: cheap, and they catch what only another system's
# build would show.
if (MSVC)
    return()
endif()

# Usage: selmo_add_syntax_check (TEST_NAME TARGET SOURCE [FLAGS...]): parses SOURCE
# as TARGET compiles its files, with FLAGS before the target's own include folders.
# The compiler's own include folders are left out, as the build leaves them out.
list (JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|" _selmo_implicit_includes)
string (REPLACE "+" "\\+" _selmo_implicit_includes "${_selmo_implicit_includes}")
function (selmo_add_syntax_check name target source)
    set (_includes "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,^(${_selmo_implicit_includes})$>")
    set (_definitions "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^$>")
    get_target_property (_extensions ${target} CXX_EXTENSIONS)
    get_target_property (_standard ${target} CXX_STANDARD)
    if (_extensions OR _extensions STREQUAL "_extensions-NOTFOUND") # on unless turned off
        set (_standard "gnu++${_standard}")
    else()
        set (_standard "c++${_standard}")
    endif()
    add_test (NAME ${name}
        COMMAND "${CMAKE_CXX_COMPILER}" "-std=${_standard}" ${ARGN} "-I$<JOIN:${_includes},;-I>"
            "$<$<BOOL:${_definitions}>:-D$<JOIN:${_definitions},;-D>>" "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>"
            -w -fsyntax-only "${source}"
        COMMAND_EXPAND_LISTS)
    set_tests_properties (${name} PROPERTIES TIMEOUT 900)
endfunction()

#===============================================================================
# Unity builds compile several files of a target as one unit, and which files
# share a unit depends on the batch size, on the compiler (under GCC the
# processor's files carry options of their own, which keep them out of units)
# and on every file before them in the list. Two files of one target that both
# define a name at file scope (in an anonymous namespace or not) stop the build
# as soon as they land in one unit, perhaps only on another system or after an
# unrelated file was added.
#
# So each target that is built in units is parsed here with all of its files in
# ONE unit: a name defined twice fails the test wherever the batches happen to
# break today. (A function that merely overloads another file's function is no
# error; such helpers carry names of their own.) selmo_dsp is never built in
# units (cmake/Libraries.cmake).
foreach (_target selmo_engine selmo_interface selmo_dsp_tests selmo_engine_tests selmo_interface_tests)
    get_target_property (_sources ${_target} SOURCES)
    list (FILTER _sources INCLUDE REGEX "\\.cpp$")

    # The unit, as CMake writes a unity batch; a file's own definitions (such as
    # the update host) hold for the whole unit.
    set (_unit_text "")
    set (_own_definitions)
    foreach (_source IN LISTS _sources)
        string (APPEND _unit_text "#include \"${_source}\"\n")
        get_source_file_property (_definitions ${_source} COMPILE_DEFINITIONS)
        foreach (_definition IN LISTS _definitions)
            if (_definition)
                list (APPEND _own_definitions "-D${_definition}")
            endif()
        endforeach()
    endforeach()
    set (_unit "${CMAKE_BINARY_DIR}/single-unit/${_target}.cpp")
    file (CONFIGURE OUTPUT "${_unit}" CONTENT "${_unit_text}" @ONLY)

    selmo_add_syntax_check (unity.oneUnit.${_target} ${_target} "${_unit}" ${_own_definitions})
    set_tests_properties (unity.oneUnit.${_target} PROPERTIES COST 30)
endforeach()

#===============================================================================
# The update request as a system with libcurl 7.81 (Ubuntu 22.04) parses it:
# the options that came later are poisoned there.
selmo_add_syntax_check (update.olderLibcurl selmo_interface "${CMAKE_SOURCE_DIR}/source/update/HttpsGet.cpp"
    -I "${CMAKE_SOURCE_DIR}/tests/update/libcurl-7.81")
