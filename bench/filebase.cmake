# A day of state records at one a second appended into one day file: total time, and the mean
# cost of the first and of the last 1,000 appends (their ratio shows whether an append stays O(1)).
kv_benchmark(bench_filebase
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filebase_state_append.cpp
  LIBS KVFileBase kvplatform)
