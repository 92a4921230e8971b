# Start-up time and memory of Telvio against a bare Qt window and against the
# floor, a bare Qt window with the texts of Telvio's word page (app_arranque).
add_executable(app_arranque_telvio ${CMAKE_CURRENT_LIST_DIR}/app_arranque_telvio.cpp)
target_link_libraries(app_arranque_telvio PRIVATE telvio_app)
add_executable(app_arranque_vacio ${CMAKE_CURRENT_LIST_DIR}/app_arranque_vacio.cpp)
target_link_libraries(app_arranque_vacio PRIVATE Qt6::Widgets)
add_executable(app_arranque_suelo ${CMAKE_CURRENT_LIST_DIR}/app_arranque_suelo.cpp)
target_link_libraries(app_arranque_suelo PRIVATE Qt6::Widgets)
add_executable(app_arranque ${CMAKE_CURRENT_LIST_DIR}/app_arranque.cpp)
target_link_libraries(app_arranque PRIVATE benchmark::benchmark)
add_dependencies(app_arranque app_arranque_telvio app_arranque_vacio app_arranque_suelo)
target_compile_definitions(app_arranque PRIVATE
  TELVIO_ARRANQUE="$<TARGET_FILE:app_arranque_telvio>"
  VACIO_ARRANQUE="$<TARGET_FILE:app_arranque_vacio>"
  SUELO_ARRANQUE="$<TARGET_FILE:app_arranque_suelo>"
  TELVIO_EJEMPLO="${PROJECT_SOURCE_DIR}/ejemplos/palabras1.txt")
