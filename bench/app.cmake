# The cyclic status poll rate of one serial drive object against drivesim with wire timing at
# 115200 baud, as a fraction of what the wire allows for the same frames.
if(TARGET kvmodel AND TARGET KVCommunicate AND TARGET KVFileBase AND TARGET drivesim)
  kv_benchmark(bench_app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_serial_poll_rate.cpp
            ${CMAKE_SOURCE_DIR}/tests/tools/drivesim/sim_process.cpp
    LIBS kvmodel)
  target_compile_definitions(bench_app PRIVATE KV_BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_app drivesim kv_runtime_data)
endif()
# The oscilloscope's sample ingestion (no drives, no Qt).
if(TARGET kvscope)
  kv_benchmark(bench_scope
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_scope_ingest.cpp ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp
    LIBS kvscope)
endif()
# The parameter editing view's fill and value update on the largest shipped model, offscreen.
if(TARGET kvparameters)
  kv_benchmark(bench_para_edit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_para_edit_fill.cpp
    LIBS kvparameters)
  target_compile_definitions(bench_para_edit PRIVATE KV_BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_para_edit kv_runtime_data)
endif()
# Saving and opening a trend file of 20 full channels (MB/s of file).
if(TARGET kvscope)
  kv_benchmark(bench_scope_files
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_scope_trend_files.cpp
    LIBS kvscope)
endif()
# The chart's full paint into a QImage for spans of 2,000 to 1,200,000 samples, and the
# oscilloscope view's full repaint against the repaint of a cursor drag step.
if(TARGET kvscopeview)
  kv_benchmark(bench_scope_chart
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_scope_chart_paint.cpp
    LIBS kvscopeview)
endif()
# The trend CSV export of 20 channels of 1.2 M samples with progress (MB/s of CSV text).
if(TARGET kvscope)
  kv_benchmark(bench_scope_csv
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_scope_csv_export.cpp
    LIBS kvscope)
endif()
# The oscilloscope window's live run of ten channels against drivesim over UDP: packets sent and
# received, timer 0's jitter, CPU per second of stream and paint times.
if(TARGET kvscopeview AND TARGET KVCommunicate AND TARGET KVFileBase AND TARGET drivesim)
  kv_benchmark(bench_scope_stream
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_scope_stream_run.cpp
            ${CMAKE_SOURCE_DIR}/tests/tools/drivesim/sim_process.cpp
    LIBS kvscopeview)
  target_compile_definitions(bench_scope_stream PRIVATE KV_BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_scope_stream drivesim kv_runtime_data)
endif()
