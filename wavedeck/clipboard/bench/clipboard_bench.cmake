# The clipboard's benchmark, included from bench/CMakeLists.txt; compare_sox.sh runs it beside sox.
add_executable(clipboard_bench ${CMAKE_CURRENT_LIST_DIR}/clipboard_bench.cpp
                               ${PROJECT_SOURCE_DIR}/wavedeck/testsupport/bench_recorder.cpp)
target_link_libraries(clipboard_bench PRIVATE wavedeck px_outside benchmark::benchmark)
set_target_properties(clipboard_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
