#pragma once
// Records, enumerations and callback types shared by the links, the link managers and their
// callers. Every task is copied by value; nothing here points into the caller's memory once a
// call has returned.
#include <cstddef>
#include <cstdint>

// The list a task lives in; the value is the list index. Lists 0 and 1 are drained completely
// in that order; lists 2 and 3 give one due task per visit and repeat every period.
enum enTaskType : std::int32_t {
  TaskType_Once0 = 0,   // single-register writes
  TaskType_Once1 = 1,   // one-shot reads
  TaskType_Cycle0 = 2,  // keep-alive of the oscilloscope start
  TaskType_Cycle1 = 3,  // periodic reads; most overdue first after each cyclic completion
};

enum enTaskState : std::int32_t {
  TaskState_Ready = 0,    // waiting to be sent (or, cyclic, for its period)
  TaskState_Suspend = 1,  // cyclic lists only: passed over
  TaskState_Remove = 2,   // dropped without callback at its next visit
  TaskState_Sent = 3,     // request on the wire, awaiting the reply
  TaskState_Failed = 4,   // attempt failed; ready again at the next visit
  TaskState_Done = 5,     // completion callback due; idle value of the current-task slot
};

enum enCommuType : std::int32_t {
  CommuType_EthernetUDP = 0,
  CommuType_EthernetTCP = 1,
  CommuType_Serial = 2,
};

enum enCommuState : std::int32_t {
  CommuState_Connected = 0,
  CommuState_Disconnected = 1,
  CommuState_Connecting = 2,
};

// Task results handed to the completion callback; 1..99 are the drive's own answer (Modbus
// exception code or UDP status byte) passed through unchanged.
constexpr std::uint8_t kTaskResultOk = 0;
constexpr std::uint8_t kTaskResultTimeOut = 100;
constexpr std::uint8_t kTaskResultCrc = 101;
constexpr std::uint8_t kTaskResultLength = 102;

// Completion callback: user, tag, device, function, register, count, the task's 256 data words
// (valid only during the call), extra, the manager's link kind and link state, the result.
using FunCallback_Task = void (*)(void* user, std::uint32_t tag, std::uint32_t device,
                                  std::uint8_t function, std::uint32_t reg, std::uint32_t count,
                                  std::uint16_t* data, std::uint32_t extra, enCommuType type,
                                  enCommuState state, std::uint8_t result);

// One request or cyclic poll. 568 bytes where pointers have 32 bits; 576 on 64-bit targets,
// where the two pointers push the later fields out by 8 bytes. Field order is fixed.
struct tagTaskItem {
  enTaskType type;            // list index 0..3
  enTaskState state;          // must be 0 when queued
  std::uint32_t tag;          // the caller's key; echoed by the drive on UDP
  std::uint16_t period;       // ms, lists 2 and 3 only (forced to 0 on lists 0 and 1)
  std::uint32_t start;        // the manager's stamp of the last send; must be 0 when queued
  std::uint16_t timeOut;      // ms a sent request waits for its reply; not 0
  std::uint8_t attemptsLeft;  // sends still allowed in this run; not 0 when queued
  std::uint8_t attempts;      // sends per run; reloaded into attemptsLeft after a cyclic run
  FunCallback_Task callback;  // may be null
  void* user;                 // handed back to the callback
  std::uint32_t device;       // drive IPv4 address in host order (UDP) or station address
  std::uint8_t function;      // 3 read, 6 write one, 7 write several (UDP), 8 keep-alive
                              // (UDP), 16 write several (serial)
  std::uint32_t reg;          // first register address
  std::uint32_t count;        // number of 16-bit registers
  std::uint16_t data[256];    // values to write; after a read, the values read
  std::uint32_t frameLength;  // the manager's scratch; callers leave it 0
  std::uint32_t extra;        // handed to the callback unchanged
};
static_assert(sizeof(tagTaskItem) == (sizeof(void*) == 4 ? 568 : 576));

// Selects queued tasks for UserModifyTask / CCommuAction::ModifyTask.
struct tagUserAction {
  std::int32_t action;  // 0 all; 1 list+device; 2 device; 3 device+tag==from; 4 device+tag in from..to
  std::int32_t list;    // list index for action 1
  std::int32_t field;   // 0 state, 1 period, 2 time-out, 3 attempts
  std::uint32_t device;
  std::uint32_t from;
  std::uint32_t to;
};

enum : std::int32_t {
  UserAction_All = 0,
  UserAction_ListDevice = 1,
  UserAction_Device = 2,
  UserAction_DeviceTag = 3,
  UserAction_DeviceTagRange = 4,
};
enum : std::int32_t {
  UserField_State = 0,
  UserField_Period = 1,
  UserField_TimeOut = 2,
  UserField_Attempts = 3,
};

// Serial port settings, passed by value. parity is 'n', 'e' or 'o'.
struct tagSerialInfo {
  std::int32_t comPort;
  std::int32_t baudRate;
  std::int32_t dataBits;
  std::int32_t stopBits;
  char parity;
};

// One body of an oscilloscope datagram as the drive sends it (132 bytes on the wire).
struct tagEthernetOscilloBody {
  std::uint16_t channel;      // counted from 1
  std::uint16_t signalIndex;
  std::uint16_t samples[64];
};
constexpr std::size_t kOscilloBodyBytes = 132;

// Oscilloscope stream callback: user, source IPv4 address (host order), body count, the 16-bit
// value at offset 18, the 32-bit value at offset 4, the first body's bytes (valid only during
// the call; decode each body with ReadOscilloBody).
using FunCallback_OscilloData = void (*)(void* user, std::uint32_t srcIp, std::uint16_t bodyCount,
                                         std::uint16_t value18, std::uint32_t value4,
                                         const std::uint8_t* bodies);

// Decodes body `index` (from 0) of the bodies handed to FunCallback_OscilloData; the caller
// keeps index below the body count.
tagEthernetOscilloBody ReadOscilloBody(const std::uint8_t* bodies, std::uint16_t index);

// What a link reports to its manager.
using FunCallback_State = void (*)(void* user, enCommuType type, enCommuState state);
// Received bytes (valid only during the call); source is the IPv4 address in host order, or
// 0xFFFFFFFF on a serial link.
using FunCallback_Recv = void (*)(void* user, enCommuType type, const std::uint8_t* bytes,
                                  std::uint32_t source, std::uint32_t length);
constexpr std::uint32_t kSerialSource = 0xFFFFFFFFu;
