# ZVUI's benchmarks, included from bench/CMakeLists.txt.
add_executable(zvui_spin_bench ${PROJECT_SOURCE_DIR}/zvui/bench/spin_hold_bench.cpp)
target_link_libraries(zvui_spin_bench PRIVATE zvui benchmark::benchmark)
set_target_properties(zvui_spin_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
