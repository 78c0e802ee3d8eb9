# FILESCAN's benchmarks, included from bench/CMakeLists.txt; scan_vs_find.sh runs the scan
# beside `find` on one tree.
add_executable(filescan_scan_bench ${PROJECT_SOURCE_DIR}/filescan/bench/scan_bench.cpp)
target_link_libraries(filescan_scan_bench PRIVATE filescan benchmark::benchmark)
set_target_properties(filescan_scan_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# One scan as a whole process, timed beside `find` by scan_vs_find.sh.
add_executable(filescan_scan_run ${PROJECT_SOURCE_DIR}/filescan/bench/scan_run.cpp)
target_link_libraries(filescan_scan_run PRIVATE filescan)
set_target_properties(filescan_scan_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
