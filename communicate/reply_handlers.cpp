// Framing the request in flight and checking what comes back, for both link kinds, and the
// oscilloscope stream. The framers run on the manage thread, the handlers on the link's receive
// threads; both under the manager lock.
#include "communicate/commu_manage.h"

#include "communicate/crc16.h"
#include "communicate/modbus_frame.h"
#include "communicate/udp_frame.h"

#include <cstring>

std::uint16_t CCommuManage::GetCRC(const std::uint8_t* bytes, std::uint32_t length) {
  return kvcomm::Crc16(bytes, length);
}

void CCommuManage::EthernetUDP_DealWith_SendNormal() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::memset(m_sendFrame, 0, sizeof m_sendFrame);
  const std::size_t n = kvcomm::BuildUdpRequest(m_CurrentTask, m_sendFrame, sizeof m_sendFrame);
  m_CurrentTask.frameLength = static_cast<std::uint32_t>(n);
  if (n == 0) return;  // cannot happen for a task UserAddTask accepted; the time-out covers it
  m_pLink->SetIPAddr(m_CurrentTask.device);
  m_pLink->SendData(m_sendFrame, static_cast<std::uint32_t>(n));
}

void CCommuManage::Serial_DealWith_SendNormal() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_nSerialAcc = 0;
  std::memset(m_sendFrame, 0, sizeof m_sendFrame);
  const std::size_t n = kvcomm::BuildModbusRequest(m_CurrentTask, m_sendFrame, sizeof m_sendFrame);
  m_CurrentTask.frameLength = static_cast<std::uint32_t>(n);
  if (n == 0) return;
  m_pLink->SendData(m_sendFrame, static_cast<std::uint32_t>(n));
}

void CCommuManage::EthernetUDP_DealWith_RecvNormal(const std::uint8_t* bytes, std::uint32_t source,
                                                   std::uint32_t length) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_CurrentTask.state != TaskState_Sent) return;
  const kvcomm::ReplyCheck r = kvcomm::CheckUdpReply(m_CurrentTask, bytes, length, source, m_CurrentTask.data);
  switch (r.verdict) {
    case kvcomm::Verdict::Fail: ApplyReply(TaskState_Failed, r.result); break;
    case kvcomm::Verdict::Complete: ApplyReply(TaskState_Done, r.result); break;
    default: break;  // not ours: dropped without effect
  }
}

void CCommuManage::Serial_DealWith_RecvNormal(const std::uint8_t* bytes, std::uint32_t /*source*/,
                                              std::uint32_t length) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Whatever arrives during the line guard restarts its quiet time.
  if (m_bLineGuard) m_dwGuardFrom = NowStamp();
  if (m_CurrentTask.state != TaskState_Sent || length > sizeof m_serialAcc) {
    m_nSerialAcc = 0;
    return;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    // Bytes after a handled reply, or while nothing is in flight, belong to no request.
    if (m_CurrentTask.state != TaskState_Sent) {
      m_nSerialAcc = 0;
      return;
    }
    m_serialAcc[m_nSerialAcc++] = bytes[i];
    for (;;) {
      const kvcomm::ReplyCheck r =
          kvcomm::CheckModbusReply(m_CurrentTask, m_serialAcc, m_nSerialAcc, m_CurrentTask.data);
      if (r.verdict == kvcomm::Verdict::NeedMore) {
        // The manage thread gets ready while the rest of the reply is still on the line,
        // early enough for its own wake-up (once per request).
        const std::size_t expected = kvcomm::ModbusReplyLength(m_CurrentTask);
        if (!m_bNearSignalled && m_nSerialBaud > 0 && m_nSerialAcc < expected) {
          const std::int64_t leftUs =
              static_cast<std::int64_t>(expected - m_nSerialAcc) * kvcomm::SerialCharUs(m_nSerialBaud);
          if (leftUs <= kReplyLeadUs) {
            m_bNearSignalled = true;
            m_nReplyEndUs = SteadyUs() + leftUs;
            Wake();
          }
        }
        break;
      }
      if (r.verdict == kvcomm::Verdict::DropByte) {
        // Resynchronise: the next byte may start the reply.
        std::memmove(m_serialAcc, m_serialAcc + 1, --m_nSerialAcc);
        if (m_nSerialAcc == 0) break;
        continue;
      }
      m_nSerialAcc = 0;
      if (r.verdict == kvcomm::Verdict::Fail) {
        // The rest of a broken reply must not pass for the start of the next one.
        m_pLink->ClearComBuf();
        ApplyReply(TaskState_Failed, r.result);
        break;
      }
      ApplyReply(TaskState_Done, r.result);
      // Bytes after a reply belong to no request, and none may be credited to the next one.
      ContinueAfterReply();
      return;
    }
  }
}

bool CCommuManage::IsKnownDevice(std::uint32_t device) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_CurrentTask.state == TaskState_Sent && m_CurrentTask.device == device) return true;
  for (const auto& l : m_listTask)
    for (const auto& t : l)
      if (t.device == device && t.state != TaskState_Remove) return true;
  return false;
}

void CCommuManage::EthernetUDP_DealWith_RecvOscillo(const std::uint8_t* bytes, std::uint32_t source,
                                                    std::uint32_t length) {
  kvcomm::OscilloDatagram d;
  if (!kvcomm::ParseOscilloDatagram(bytes, length, &d)) return;
  // Only a drive that talks over this manager may feed the oscilloscope.
  if (!IsKnownDevice(source)) return;
  std::lock_guard<std::recursive_mutex> g(m_oscMutex);
  if (m_pFunOscillo) m_pFunOscillo(m_pOscilloUser, source, d.bodyCount, d.value18, d.value4, d.bodies);
}
