# The talvek command line on 20 registers at once against one register alone.
if(TARGET talvek AND TARGET qvemu)
  add_executable(bench_fleet ${CMAKE_CURRENT_LIST_DIR}/bench_fleet.cpp)
  target_link_libraries(bench_fleet PRIVATE qvemu talvekcore)
  target_compile_definitions(bench_fleet PRIVATE TALVEK_CLI_PATH="$<TARGET_FILE:talvek>")
  add_dependencies(bench_fleet talvek)
endif()
