# RACK's benchmarks, included from bench/CMakeLists.txt.
add_executable(rack_bench ${PROJECT_SOURCE_DIR}/rack/bench/rack_bench.cpp)
target_link_libraries(rack_bench PRIVATE rack benchmark::benchmark)
set_target_properties(rack_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
