find_package (benchmark REQUIRED)

file (GLOB SELMO_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
add_executable (selmo_bench ${SELMO_BENCH_SOURCES})
target_link_libraries (selmo_bench PRIVATE selmo_core benchmark::benchmark)
