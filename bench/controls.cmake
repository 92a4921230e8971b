# Benchmarks of the self-drawn controls: one program, one source per control,
# sharing controls_main.cpp (a QApplication on the offscreen platform).
add_executable(bench_controls ${CMAKE_CURRENT_LIST_DIR}/controls_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls_lcd.cpp ${CMAKE_CURRENT_LIST_DIR}/controls_selpanel.cpp)
target_link_libraries(bench_controls PRIVATE telvio_controls benchmark::benchmark)
