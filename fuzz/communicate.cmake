# Reply checks of the link manager against a request in flight: arbitrary bytes through the
# serial reply accumulator, and arbitrary datagrams through the UDP reply and oscilloscope
# handlers. Neither may read past its input, credit a reply that is not one, or stall.
kv_fuzz_target(fuzz_comm_serial_reply
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/communicate_serial_reply.cpp
  LIBS KVCommunicate)
kv_fuzz_target(fuzz_comm_udp_reply
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/communicate_udp_reply.cpp
  LIBS KVCommunicate)
