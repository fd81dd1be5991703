# The parameter table: the layout as a fresh processor declares it to its host,
# written as JSON into the build tree (SELMO_PARAMETER_TABLE). The page build,
# the page's tests and the preset generator's check read this file, so none of
# them keeps a copy of the layout that could drift from it.
add_executable (selmo_parameter_table_writer "${CMAKE_SOURCE_DIR}/tools/ParameterTableWriter.cpp")
target_link_libraries (selmo_parameter_table_writer PRIVATE selmo_engine)

add_custom_command (OUTPUT "${SELMO_PARAMETER_TABLE}"
    COMMAND selmo_parameter_table_writer "${SELMO_PARAMETER_TABLE}"
    DEPENDS selmo_parameter_table_writer
    COMMENT "Writing the parameter table")
add_custom_target (selmo_parameter_table ALL DEPENDS "${SELMO_PARAMETER_TABLE}")

# The committed factory presets are what scripts/make-presets.py makes of the
# parameters: the test fails when a preset carries a value the layout no longer
# allows, names an item by a place that moved, or was edited by hand.
find_package (Python3 REQUIRED COMPONENTS Interpreter)
add_test (NAME presets.generator
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/make-presets.py"
        --table "${SELMO_PARAMETER_TABLE}" --check)
