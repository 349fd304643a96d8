# Block reads through libqvtalvek against a plain socket client, same emulator.
if(TARGET qvtalvek AND TARGET qvemu)
  add_executable(bench_blocks ${CMAKE_CURRENT_LIST_DIR}/bench_blocks.cpp)
  target_link_libraries(bench_blocks PRIVATE qvtalvek qvemu)
endif()
