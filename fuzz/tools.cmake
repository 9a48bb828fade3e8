# The drive simulator's own decoders: any bytes on its RTU line or at its UDP port, and any
# control line, get an answer or nothing, never a crash or a read past what arrived.
kv_fuzz_target(fuzz_drivesim_requests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/drivesim_requests.cpp
  LIBS drivesim_core)
