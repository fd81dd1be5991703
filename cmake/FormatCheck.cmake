# The house format: every C++ file of source/, tests/, bench/ and tools/ as
# clang-format writes it with .clang-format.
find_program (SELMO_CLANG_FORMAT clang-format REQUIRED)
add_test (NAME format.check
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-format"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
set_tests_properties (format.check PROPERTIES ENVIRONMENT "CLANG_FORMAT=${SELMO_CLANG_FORMAT}")
