# Requests per second and the time the communication library adds per request, against peers
# that answer at once: UDP on loopback and Modbus RTU on a pseudo-terminal.
kv_benchmark(bench_communicate
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/communicate_requests.cpp
  LIBS KVCommunicate)
# Cyclic polling of drivesim with wire timing at 115200 baud on a pseudo-terminal, against the
# wire limit and, when libmodbus is installed, against libmodbus's master on the same line
# (libmodbus is a benchmark-only peer: nothing else links it).
if(TARGET KVCommunicate AND TARGET drivesim)
  kv_benchmark(bench_communicate_serial
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/communicate_serial_poll.cpp
            ${CMAKE_SOURCE_DIR}/tests/tools/drivesim/sim_process.cpp
    LIBS KVCommunicate)
  target_compile_definitions(bench_communicate_serial PRIVATE KV_BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_communicate_serial drivesim)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LIBMODBUS QUIET IMPORTED_TARGET libmodbus)
  endif()
  if(LIBMODBUS_FOUND)
    target_link_libraries(bench_communicate_serial PRIVATE PkgConfig::LIBMODBUS)
    target_compile_definitions(bench_communicate_serial PRIVATE KV_HAVE_LIBMODBUS)
  else()
    message(STATUS "libmodbus not found: bench_communicate_serial measures without its comparison")
  endif()
endif()
