# The oscilloscope's trend-file and channel-set readers.
if(TARGET kvscope)
  kv_fuzz_target(fuzz_trend_file
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_trend_file.cpp
    LIBS kvscope)
endif()
# The oscilloscope's three settings readers: colour, scale/radix and signal range files.
if(TARGET kvscope)
  kv_fuzz_target(fuzz_settings_files
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_settings_files.cpp
    LIBS kvscope)
endif()
# The check of a parameter file before an import, with the download choice over what it accepts.
if(TARGET kvmodel AND TARGET KVFileBase)
  kv_fuzz_target(fuzz_param_file
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_param_file.cpp
    LIBS kvmodel)
endif()
