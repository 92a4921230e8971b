# The class report from a Maildir of 10 000 results mails, against a plain read of the same files.
add_executable(bench_informe ${CMAKE_CURRENT_LIST_DIR}/informe_maildir.cpp)
target_include_directories(bench_informe PRIVATE ${PROJECT_SOURCE_DIR}/tests/informe)
target_link_libraries(bench_informe PRIVATE telvio_informe benchmark::benchmark)
