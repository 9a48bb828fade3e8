#pragma once
// How one drive of the open project is reached: serial (station, port, baud rate, parity, data
// and stop bits) or Ethernet (IPv4 address, UDP port and oscilloscope port). OK tests the new
// settings against the project's other drives, settles the oscilloscope's view of the drive and
// applies them through the drive list, which writes the project file and reconnects the drive.
// The drives on one serial port always share one set of port settings, so a change of them is
// carried over to every drive on that port. A refused OK changes nothing.
#include "filebase/ConverterInfo.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CMachine;

namespace Ui {
class CDlgSetCommu;
}

class CDlgSetCommu : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 431;
  static constexpr int IDC_LINK_KIND = 1092;
  static constexpr int IDC_IP = 1101;
  static constexpr int IDC_STATION = 1162;
  static constexpr int IDC_COM_PORT = 1024;
  static constexpr int IDC_BAUD = 1020;
  static constexpr int IDC_PARITY = 1021;
  static constexpr int IDC_DATA_BITS = 1022;
  static constexpr int IDC_STOP_BITS = 1023;
  static constexpr int IDC_PORT = 1173;
  static constexpr int IDC_OSC_PORT = 1166;
  static constexpr int IDC_BASIC_GROUP = 1172;
  static constexpr int IDC_DETAIL_GROUP = 1164;

  // The texts the link-kind list compares ("Enternet" is spelled as the project entries and
  // the oscilloscope know it; the list shows it as "Ethernet").
  static constexpr const char* kSerialKindText = "COM";
  static constexpr const char* kEthernetKindText = "Enternet";
  static constexpr int kSerialPortCount = 6;

  // What the dialog asks of the project's drive list: the conflict test (true = no conflict),
  // the drives that share the drive's present link (empty when the new link collides with a
  // drive elsewhere), the change of one drive's link (false when the project file could not be
  // saved: the drive is then back on its old link) and a reconnection over a link. The program
  // uses the drive list's own functions; tests replace them, and an empty member restores one.
  struct tagDriveListCalls {
    std::function<bool(const tagConverterInfo& candidate, CMachine* leaveOut)> checkMachineConflict;
    std::function<std::vector<CMachine*>(const tagConverterInfo& newLink, CMachine* drive)> findLinkSharers;
    std::function<bool(const tagConverterInfo& entry, CMachine* drive)> modifyMachine;
    std::function<void(CMachine* drive, const tagConverterInfo& entry)> connectMachine;
  };
  static void SetDriveListCallsForTest(tagDriveListCalls calls);

  // The drive is the one whose link is edited; it must have its record store.
  explicit CDlgSetCommu(CMachine* drive, QWidget* parent = nullptr);
  ~CDlgSetCommu() override;

  // OK: the checks and questions, then the new settings applied; closes with IDOK only then.
  void accept() override;

  void OnLinkKindChanged();
  void OnPortChanged();
  void OnOscPortChanged();

  // The edited record as OK built it.
  const tagConverterInfo& GetInfo() const { return m_info; }

 private:
  void SetTexts();
  void ShowRecord(const tagConverterInfo& record);
  void ShowSerialLayout();
  void ShowEthernetLayout();
  // Group 1172 gets its height; the rest is placed below its bottom.
  void PlaceBelowBasicGroup(int basicHeight, int detailHeight, int buttonsTop, int dialogHeight);
  // Reads the entries into m_info; false after a refusal message.
  bool ReadEntries(int& newKind);
  bool ApplySerialPortSettings();
  bool ApplyOtherLink(int newKind);
  // The oscilloscope steps; false when the user stopped the change.
  bool SettleOscilloscope(int oldKind, int newKind);
  void SetSignalTable(int kind);
  void Refuse(const char* key);

  CMachine* m_pMachine;
  tagConverterInfo m_info;
  std::unique_ptr<Ui::CDlgSetCommu> ui;
};
