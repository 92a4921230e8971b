# Sending one results mail to a loopback SMTPS server, against the curl tool.
add_executable(mail_envio ${CMAKE_CURRENT_LIST_DIR}/mail_envio.cpp)
target_link_libraries(mail_envio PRIVATE telvio_mail_ventana telvio_mail_prueba benchmark::benchmark)

# Thirty pupils' programs at once through Postfix limited to three connections
# per client, against the same thirty one after another.
add_executable(mail_clase ${CMAKE_CURRENT_LIST_DIR}/mail_clase.cpp)
target_link_libraries(mail_clase PRIVATE telvio_mail_prueba benchmark::benchmark)
add_dependencies(mail_clase alumno_envia telvio_correo)
target_compile_definitions(mail_clase PRIVATE
  TELVIO_ALUMNO_ENVIA="$<TARGET_FILE:alumno_envia>"
  TELVIO_MODULO_CORREO="$<TARGET_FILE:telvio_correo>")
