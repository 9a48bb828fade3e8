/*
 * Opens one serial port and moves raw bytes both ways. Connect turns the stored line settings into
 * platform settings, opens and purges the port, starts the base threads and sets the connected
 * state last, because the receive loop only idles until it sees that state. Disconnect undoes this
 * and also serves as the clean-up when the threads cannot start. The device path is shared between
 * threads under m_lock.
 */
#include "communicate/serial_link.h"

#include <cctype>

namespace {

// Either case is accepted, so 'E' and 'e' both give Even; for another character *out stays as it
// was. The cast is needed because tolower is undefined for a negative char.
bool ToParity(char c, platform::Parity* out) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'n': *out = platform::Parity::None; return true;
    case 'e': *out = platform::Parity::Even; return true;
    case 'o': *out = platform::Parity::Odd; return true;
    default: return false;
  }
}

}  // namespace

CCommuSerial::CCommuSerial(const tagSerialInfo& info, void* user, FunCallback_State state,
                           FunCallback_Recv recv)
    : CCommuBase(CommuType_Serial, user, state, recv),
      m_nComPort(info.comPort),
      m_nBaudRate(info.baudRate),
      m_nDataBits(info.dataBits),
      m_nStopBits(info.stopBits),
      m_cParity(info.parity) {}

// The receive loop uses m_port, so it has to end while this class's members still exist.
CCommuSerial::~CCommuSerial() { Disconnect(); }

void CCommuSerial::SetDevicePath(const std::string& path) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_strDevice = path;
}

std::string CCommuSerial::GetDevicePath() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strDevice.empty() ? platform::ComPortDevice(m_nComPort, "") : m_strDevice;
}

int CCommuSerial::IsExist(const tagSerialInfo& info) const {
  // The port number decides first: for a link on port 3 at 9600, port 3 at 19200 gives -1, while
  // port 4 gives 0 whatever its settings.
  if (info.comPort != m_nComPort) return 0;
  if (info.baudRate == m_nBaudRate && info.dataBits == m_nDataBits && info.stopBits == m_nStopBits &&
      info.parity == m_cParity)
    return 1;
  return -1;
}

bool CCommuSerial::Connect() {
  if (m_eState.load() == CommuState_Connected && m_port.IsOpen()) return false;
  SetCurCommuState(CommuState_Connecting);
  platform::SerialSettings s;
  s.baud = m_nBaudRate;
  s.dataBits = m_nDataBits;
  s.stopBits = m_nStopBits;
  if (!ToParity(m_cParity, &s.parity)) {
    SetLastError(std::string("unknown parity '") + m_cParity + "'");
    SetCurCommuState(CommuState_Disconnected);
    return false;
  }
  // One copy, taken under the lock, serves both the open and its error text, so they agree even if
  // SetDevicePath runs meanwhile.
  const std::string device = GetDevicePath();
  if (!m_port.Open(device, s)) {
    SetLastError("COM" + std::to_string(m_nComPort) + " (" + device + "): " + m_port.LastError());
    SetCurCommuState(CommuState_Disconnected);
    return false;
  }
  // Drops input that was waiting before this link existed, so the receive thread does not hand it
  // up.
  m_port.Purge();
  if (!CreateThread_Base()) {
    SetLastError("COM" + std::to_string(m_nComPort) + ": cannot start the link threads");
    // The port is open by now, so a plain state change would not do: Disconnect also ends what was
    // started and closes the port.
    Disconnect();
    return false;
  }
  SetLastError({});
  SetCurCommuState(CommuState_Connected);
  return true;
}

void CCommuSerial::Disconnect() {
  // Never close a descriptor a thread may still read or write: stop, wake, join, then close
  // under the link lock, which a frame being written holds.
  RaiseExit();
  // Makes a pending Read return kUnblocked, on which the receive loop ends and can be joined.
  m_port.Unblock();
  ExitThread_Base();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    // The test lets Disconnect run again on a closed port, as it does when the destructor follows
    // an explicit call.
    if (m_port.IsOpen()) {
      m_port.Purge();
      m_port.Close();
    }
  }
  SetCurCommuState(CommuState_Disconnected);
}

bool CCommuSerial::ClearComBuf() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_port.Purge();
}

void CCommuSerial::WriteFrame(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t /*target*/) {
  // Unread input belongs to no request any more.
  m_port.Purge();
  m_port.Write(bytes, length);  // a short or failed write is covered by the reply time-out
}

void CCommuSerial::ThreadProc_ReceiveNormal() {
  while (!ExitRequested()) {
    if (m_eState.load() != CommuState_Connected) {
      IdleWait(1);
      continue;
    }
    const int n = m_port.Read(m_recvBuf.data(), m_recvBuf.size(), 100);
    if (n > 0) {
      // Runs on the receive thread, and the next Read reuses the buffer: the callback must take
      // what it needs before it returns.
      if (m_pFunRecv) m_pFunRecv(m_pUser, m_eType, m_recvBuf.data(), kSerialSource, static_cast<std::uint32_t>(n));
    } else if (n == platform::SerialPort::kUnblocked) {
      break;
    } else if (n == platform::SerialPort::kError) {
      // The pause keeps a failing port from spinning the loop; reading is tried again until exit
      // is requested.
      IdleWait(1);
    }
  }
}
