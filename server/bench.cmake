# The share server's benchmark (bench/bench_share_server.cpp), run on demand. Included by
# server/CMakeLists.txt when built on its own and by bench/CMakeLists.txt in the project.
add_executable(bench_share_server ${CMAKE_CURRENT_LIST_DIR}/../bench/bench_share_server.cpp)
target_link_libraries(bench_share_server PRIVATE zivozodu_share_testsupport)
set_target_properties(bench_share_server PROPERTIES AUTOMOC OFF AUTORCC OFF)
