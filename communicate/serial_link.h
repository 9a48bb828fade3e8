#pragma once
// A serial port link: one port with one set of line settings; each frame is written (the line
// purged first) on the sender's thread, and a receive thread hands up what arrives.
#include "communicate/commu_base.h"

#include "platform/serial.h"

#include <string>

class CCommuSerial : public CCommuBase {
 public:
  CCommuSerial(const tagSerialInfo& info, void* user, FunCallback_State state, FunCallback_Recv recv);
  ~CCommuSerial() override;

  // False with GetLastError() saying why (no such port, busy, settings refused, ...).
  bool Connect() override;
  // Stops the threads, then closes the port; state 1.
  void Disconnect() override;
  bool ClearComBuf() override;
  // 0 other port; 1 same port and settings; -1 same port with other settings.
  int IsExist(const tagSerialInfo& info) const;

  // The device the COM number opens; empty (the default) uses platform::ComPortDevice.
  void SetDevicePath(const std::string& path);
  std::string GetDevicePath() const;

 protected:
  void ThreadProc_ReceiveNormal() override;
  void WriteFrame(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t target) override;

 private:
  std::int32_t m_nComPort;
  std::int32_t m_nBaudRate;
  std::int32_t m_nDataBits;
  std::int32_t m_nStopBits;
  char m_cParity;
  platform::SerialPort m_port;
  std::string m_strDevice;
};
