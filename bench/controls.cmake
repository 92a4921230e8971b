# Benchmarks of the self-drawn controls: one program, one source per control,
# sharing controls_main.cpp (a QApplication on the offscreen platform).
if(TARGET telvio_controls AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/controls_main.cpp)
  set(fuentes_bench_controls ${CMAKE_CURRENT_LIST_DIR}/controls_main.cpp)
  foreach(pieza controls_lcd.cpp controls_selpanel.cpp)
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${pieza})
      list(APPEND fuentes_bench_controls ${CMAKE_CURRENT_LIST_DIR}/${pieza})
    endif()
  endforeach()
  add_executable(bench_controls ${fuentes_bench_controls})
  target_link_libraries(bench_controls PRIVATE telvio_controls benchmark::benchmark)
endif()
