# The edit view's benchmark, included from bench/CMakeLists.txt; compare_sox.sh runs it beside sox.
add_executable(editview_bench ${CMAKE_CURRENT_LIST_DIR}/editview_bench.cpp
                              ${PROJECT_SOURCE_DIR}/wavedeck/testsupport/bench_recorder.cpp)
target_link_libraries(editview_bench PRIVATE wavedeck px_outside benchmark::benchmark)
set_target_properties(editview_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
