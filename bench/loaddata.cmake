# Loading the shipped configuration tables end to end: the loader's worker thread, the cell
# reader and every table parser, as at start-up.
if(TARGET kvmodel)
  kv_benchmark(bench_loaddata
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/loaddata_database.cpp
    LIBS kvmodel)
  target_compile_definitions(bench_loaddata PRIVATE KV_BIN_DIR="${KV_BIN_DIR}")
endif()
