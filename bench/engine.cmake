add_executable(bench_carga ${CMAKE_CURRENT_LIST_DIR}/engine_carga.cpp)
target_link_libraries(bench_carga PRIVATE telvio_engine benchmark::benchmark)
