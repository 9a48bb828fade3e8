# Requests per second and the time the communication library adds per request, against peers
# that answer at once: UDP on loopback and Modbus RTU on a pseudo-terminal.
kv_benchmark(bench_communicate
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/communicate_requests.cpp
  LIBS KVCommunicate)
