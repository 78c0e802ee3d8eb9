# The wave buffer store's benchmark, included from bench/CMakeLists.txt (PX_BENCH builds).
add_executable(wave_store_bench ${CMAKE_CURRENT_LIST_DIR}/wave_store_bench.cpp
                                ${PROJECT_SOURCE_DIR}/wavedeck/testsupport/bench_recorder.cpp)
target_link_libraries(wave_store_bench PRIVATE wavedeck px_outside benchmark::benchmark)
set_target_properties(wave_store_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

