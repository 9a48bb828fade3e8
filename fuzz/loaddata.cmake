# The table-cell reader: any bytes give a grid or a clear error, and a grid written back with
# every cell quoted reads back the same.
kv_fuzz_target(fuzz_loaddata_table_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/loaddata_table_text.cpp
  LIBS KVLoadData)
