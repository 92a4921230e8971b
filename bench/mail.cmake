# Sending one results mail to a loopback SMTPS server, against the curl tool.
add_executable(mail_envio ${CMAKE_CURRENT_LIST_DIR}/mail_envio.cpp)
target_link_libraries(mail_envio PRIVATE telvio_mail_ventana telvio_mail_prueba benchmark::benchmark)
