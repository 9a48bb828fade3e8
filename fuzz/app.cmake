# The oscilloscope's trend-file and channel-set readers.
if(TARGET kvscope)
  kv_fuzz_target(fuzz_trend_file
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_trend_file.cpp
    LIBS kvscope)
endif()
