find_package (benchmark REQUIRED)

file (GLOB SELMO_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
add_executable (selmo_bench ${SELMO_BENCH_SOURCES})
target_link_libraries (selmo_bench PRIVATE selmo_interface benchmark::benchmark)

# The side-by-side case hosts an LV2 reverb through the framework's LV2 format, which only
# the benchmark compiles (bench/Lv2Host.cpp, bench/Lv2SupportLibs.cpp); these are the
# framework's own header paths for it, nothing more is built.
target_link_libraries (selmo_bench PRIVATE juce_lilv_headers)
