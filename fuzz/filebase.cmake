# The file library's readers: any file gives a container, a list of records or a project, or a
# clear refusal, and what was read writes back the same.
kv_fuzz_target(fuzz_file_container
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filebase_container.cpp
  LIBS KVFileBase)
kv_fuzz_target(fuzz_file_record
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filebase_record.cpp
  LIBS KVFileBase)
kv_fuzz_target(fuzz_file_project_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filebase_project_text.cpp
  LIBS KVFileBase)
