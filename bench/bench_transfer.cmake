# Goods transfer and goods file timings: run once, in a Release build.
if(TARGET talvekapp AND TARGET qvemu)
  add_executable(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/bench_transfer.cpp)
  target_include_directories(bench_transfer PRIVATE ${PROJECT_SOURCE_DIR}/emulator)
  target_link_libraries(bench_transfer PRIVATE talvekapp qvemu)
endif()
