# The class report from a Maildir of 10 000 results mails, against a plain read of the same files.
add_executable(bench_informe ${CMAKE_CURRENT_LIST_DIR}/informe_maildir.cpp)
target_link_libraries(bench_informe PRIVATE telvio_informe telvio_informe_prueba benchmark::benchmark)

# The class report from a real Dovecot over IMAPS (first run, nothing new, one
# new mail) against one plain UID FETCH, directly and through a 40 ms relay.
find_package(OpenSSL REQUIRED)
add_executable(bench_informe_imap ${CMAKE_CURRENT_LIST_DIR}/informe_imap.cpp)
target_link_libraries(bench_informe_imap PRIVATE telvio_informe telvio_informe_prueba telvio_mail_prueba
                      OpenSSL::SSL Qt6::Core)
