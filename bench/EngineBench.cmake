# The engine's per-frame benchmarks. Included from bench/CMakeLists.txt with
#   include(${CMAKE_CURRENT_LIST_DIR}/EngineBench.cmake)
find_package(benchmark REQUIRED)

add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp)
target_link_libraries(engine_bench PRIVATE game engine benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(engine_bench PRIVATE REKEN_ASSETS_DIR="${REKEN_ASSETS_DIR}")
