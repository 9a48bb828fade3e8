# Helpers shared by every folder's CMakeLists.

# Flags for our own code only (third-party headers are system includes and stay quiet).
function(kv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(KV_SANITIZE)
    string(REPLACE ";" "," _san "${KV_SANITIZE}")
    target_compile_options(${target} PRIVATE -fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${_san})
  endif()
endfunction()

function(kv_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  kv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
endfunction()

# A GoogleTest executable whose cases CTest lists one by one.
function(kv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/kv_test_env.cpp)
  kv_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE
    KV_TEST_BIN_DIR="${KV_BIN_DIR}" KV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(_props)
  if(A_PROPERTIES)
    set(_props PROPERTIES ${A_PROPERTIES})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    ${_props})
endfunction()

# A libFuzzer target (fuzz preset only); scripts/fuzz.sh runs every fuzz_* it finds.
function(kv_fuzz_target name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# A Google Benchmark executable; it reports figures and never asserts a time.
function(kv_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  kv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# bench/ and fuzz/ hold one <module>.cmake per module; include those of the configured modules.
function(kv_include_module_parts)
  file(GLOB _parts ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(part IN LISTS _parts)
    get_filename_component(mod ${part} NAME_WE)
    if(KV_MODULES AND NOT mod IN_LIST KV_MODULES AND NOT mod STREQUAL "platform")
      continue()
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${mod}/CMakeLists.txt OR mod STREQUAL "platform")
      include(${part})
    endif()
  endforeach()
endfunction()
