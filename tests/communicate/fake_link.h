#pragma once
// A link that records what the manager hands it, and a manager over it that a test steps by
// hand: no threads, no sockets, the clock under the test's control.
#include "communicate/commu_manage.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace kvtest {

class FakeLink : public ICommuLink {
 public:
  bool connectResult = true;
  int connects = 0;
  int purges = 0;
  std::uint32_t target = 0;
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<std::uint32_t> sentTo;

  bool Connect() override {
    ++connects;
    return connectResult;
  }
  void Disconnect() override {}
  void SendData(const std::uint8_t* bytes, std::uint32_t length) override {
    sent.emplace_back(bytes, bytes + length);
    sentTo.push_back(target);
  }
  void SetIPAddr(std::uint32_t ip) override { target = ip; }
  bool ClearComBuf() override {
    ++purges;
    return true;
  }
};

class SteppedManage : public CCommuManage {
 public:
  SteppedManage(enCommuType type, ICommuLink* link) : CCommuManage(type, link), m_type(type) {}

  void LinkState(enCommuState s) { SFunCallback_State(this, m_type, s); }
  // Runs the manage loop's passes; with the clock held still, a pass count well above the
  // number of tasks reaches the point where nothing more changes.
  void Pump(int passes = 64) {
    for (int i = 0; i < passes; ++i) ManageStep();
  }
  void Receive(const std::vector<std::uint8_t>& bytes, std::uint32_t source = kSerialSource) {
    SFunCallback_RecvNormal(this, m_type, bytes.data(), source, static_cast<std::uint32_t>(bytes.size()));
  }
  void ReceiveOscillo(const std::vector<std::uint8_t>& bytes, std::uint32_t source) {
    SFunCallback_RecvOscillo(this, m_type, bytes.data(), source, static_cast<std::uint32_t>(bytes.size()));
  }
  const tagTaskItem& Slot() const { return m_CurrentTask; }
  // The front task of a list (the one in flight while the slot is busy).
  const tagTaskItem* Front(int list) const {
    return m_listTask[list].empty() ? nullptr : &m_listTask[list].front();
  }
  // Queues a task as it stands, past the add rules (to set up a queue's history).
  void Inject(const tagTaskItem& t) { m_listTask[t.type].push_back(t); }
  std::uint32_t Accumulated() const { return m_nSerialAcc; }

 private:
  enCommuType m_type;
};

// One completion as the callback saw it.
struct Completion {
  std::uint32_t tag;
  std::uint32_t device;
  std::uint8_t function;
  std::uint32_t reg;
  std::uint32_t count;
  std::vector<std::uint16_t> data;
  std::uint32_t extra;
  enCommuType type;
  enCommuState state;
  std::uint8_t result;
};

struct Recorder {
  std::vector<Completion> done;
  static void Callback(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                       std::uint32_t reg, std::uint32_t count, std::uint16_t* data, std::uint32_t extra,
                       enCommuType type, enCommuState state, std::uint8_t result) {
    auto* r = static_cast<Recorder*>(user);
    r->done.push_back(Completion{tag, device, function, reg, count,
                                 std::vector<std::uint16_t>(data, data + (count < 256 ? count : 256)), extra,
                                 type, state, result});
  }
};

inline tagTaskItem MakeTask(enTaskType list, std::uint8_t function, std::uint32_t reg, std::uint32_t count,
                            std::uint32_t device, std::uint32_t tag, Recorder* rec, std::uint16_t timeOut = 1000,
                            std::uint8_t attempts = 1, std::uint16_t period = 0) {
  tagTaskItem t{};
  t.type = list;
  t.state = TaskState_Ready;
  t.tag = tag;
  t.period = period;
  t.timeOut = timeOut;
  t.attemptsLeft = attempts;
  t.callback = rec ? &Recorder::Callback : nullptr;
  t.user = rec;
  t.device = device;
  t.function = function;
  t.reg = reg;
  t.count = count;
  return t;
}

// The CRC worked bit by bit, apart from the library's table.
inline std::uint16_t ReferenceCrc(const std::vector<std::uint8_t>& b, std::size_t n) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= b[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

// Appends the Modbus CRC (low byte first).
inline std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> b) {
  const std::uint16_t c = ReferenceCrc(b, b.size());
  b.push_back(static_cast<std::uint8_t>(c));
  b.push_back(static_cast<std::uint8_t>(c >> 8));
  return b;
}

// A UDP datagram: header (CRC over bytes 2.. filled in), function, kind, tag, payload.
inline std::vector<std::uint8_t> UdpDatagram(std::uint8_t function, std::uint8_t kind, std::uint32_t tag,
                                            const std::vector<std::uint8_t>& payload, bool goodCrc = true) {
  std::vector<std::uint8_t> d(16 + payload.size(), 0);
  d[2] = function;
  d[3] = kind;
  for (int i = 0; i < 4; ++i) d[4 + i] = static_cast<std::uint8_t>(tag >> (8 * i));
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  for (std::size_t i = 0; i < payload.size(); ++i) d[16 + i] = payload[i];
  std::vector<std::uint8_t> tail(d.begin() + 2, d.end());
  std::uint16_t c = ReferenceCrc(tail, tail.size());
  if (!goodCrc) c ^= 0x5555;
  d[0] = static_cast<std::uint8_t>(c);
  d[1] = static_cast<std::uint8_t>(c >> 8);
  return d;
}

inline void PutLe(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace kvtest
