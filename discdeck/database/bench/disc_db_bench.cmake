# The disc database's benchmark, included from bench/CMakeLists.txt (PX_BENCH builds).
add_executable(disc_db_bench ${CMAKE_CURRENT_LIST_DIR}/disc_db_bench.cpp)
target_link_libraries(disc_db_bench PRIVATE discdeck_database benchmark::benchmark)
set_target_properties(disc_db_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
