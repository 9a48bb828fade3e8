/*
 * Shows one drive's link record in the widgets and, on OK, turns the entries back into a record
 * for the drive list. accept() copies the drive's present record into m_info, ReadEntries
 * overwrites the fields of the chosen link kind, and one of two paths applies the result: serial
 * staying serial, which can touch several drives, or a link that is or becomes Ethernet. Both
 * paths check for conflicts first, then settle the oscilloscope, pick the signal table and change
 * the stored links last. The drive-list calls go through small wrappers that tests can redirect.
 */
#include "app/shell/DlgSetCommu.h"

#include "app/controls/translate_dialog.h"
#include "app/model/drive_list.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "filebase/ConverterFile.h"
#include "platform/serial.h"
#include "ui_CDlgSetCommu.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

// One table for the whole program, created empty at the first call. Each wrapper below tests its
// own member, so a test can replace one call and leave the others real.
CDlgSetCommu::tagDriveListCalls& TestCalls() {
  static CDlgSetCommu::tagDriveListCalls calls;
  return calls;
}

bool ConflictFree(const tagConverterInfo& candidate, CMachine* leaveOut) {
  return TestCalls().checkMachineConflict ? TestCalls().checkMachineConflict(candidate, leaveOut)
                                          : CheckMachineConflict(&candidate, leaveOut);
}

std::vector<CMachine*> Sharers(const tagConverterInfo& newLink, CMachine* drive) {
  return TestCalls().findLinkSharers ? TestCalls().findLinkSharers(newLink, drive) : FindLinkSharers(&newLink, drive);
}

bool Modify(const tagConverterInfo& entry, CMachine* drive) {
  return TestCalls().modifyMachine ? TestCalls().modifyMachine(entry, drive) : ModifyMachine(&entry, drive);
}

void Reconnect(CMachine* drive, const tagConverterInfo& entry) {
  if (TestCalls().connectMachine) {
    TestCalls().connectMachine(drive, entry);
  } else {
    ConnectMachine(drive, entry);
  }
}

QString Lang(const std::string& key) { return QString::fromStdString(GetLangText(key)); }

// A whole decimal number from a text of digits; -1 for an empty text or one that does not fit.
int DecimalValue(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  int value = 0;
  // from_chars stops at the first character it cannot use, so the end pointer must reach the end
  // of the text: "12a" gives -1, not 12. A minus sign is accepted, which is why callers still test
  // the range.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return -1;
  return value;
}

// A dotted IPv4 address in host order (first octet in the top byte); 0 for anything that is
// not four numbers from 0 to 255, so an incomplete address is refused like an empty one.
std::uint32_t ParseIp(const QString& text) {
  const QStringList parts = text.trimmed().split('.');
  // split keeps empty parts, so "1..2.3" also has four; DecimalValue turns the empty one into -1
  // and the address is refused.
  if (parts.size() != 4) return 0;
  std::uint32_t ip = 0;
  for (const QString& part : parts) {
    const int octet = DecimalValue(part);
    if (octet < 0 || octet > 255) return 0;
    ip = ip << 8 | static_cast<std::uint32_t>(octet);
  }
  return ip;
}

QString IpText(std::int32_t ip) {
  const auto v = static_cast<std::uint32_t>(ip);
  return QString("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// Returns a copy, so a record taken before a change still holds the old values afterwards. A drive
// without a store gives a default record, which accept() rules out for the edited drive.
tagConverterInfo RecordOf(const CMachine* drive) {
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo() : tagConverterInfo{};
}

// Zero-based place in the drive list, -1 if the drive is not in it.
int PositionOf(const CMachine* drive) {
  const auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
  return it == g_DriveList.end() ? -1 : static_cast<int>(it - g_DriveList.begin());
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    button->setText(text);
  }
}

void SetTop(QWidget* w, int top) { w->move(w->x(), top); }

}  // namespace

void CDlgSetCommu::SetDriveListCallsForTest(tagDriveListCalls calls) { TestCalls() = std::move(calls); }

CDlgSetCommu::CDlgSetCommu(CMachine* drive, QWidget* parent)
    : QDialog(parent), m_pMachine(drive), ui(std::make_unique<Ui::CDlgSetCommu>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  ui->comboKind->addItem(kSerialKindText, QString(kSerialKindText));
  ui->comboKind->addItem("Ethernet", QString(kEthernetKindText));
  for (int n = 1; n <= kSerialPortCount; ++n)
    ui->comboComPort->addItem(QString("COM%1 (%2)").arg(n).arg(QString::fromStdString(platform::ComPortDevice(n, g_strSettingFile))));
  // The validators limit just the characters typed; an unfinished entry such as "1.2" passes here
  // and is refused by ReadEntries on OK.
  ui->editStation->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ui->editStation));
  ui->editIp->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), ui->editIp));
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgSetCommu::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgSetCommu::reject);
  connect(ui->comboKind, &QComboBox::currentIndexChanged, this, &CDlgSetCommu::OnLinkKindChanged);
  // Connected before the record is shown, so ShowRecord needs to set comboPort alone;
  // OnPortChanged takes comboOscPort along.
  connect(ui->comboPort, &QComboBox::currentIndexChanged, this, &CDlgSetCommu::OnPortChanged);
  connect(ui->comboOscPort, &QComboBox::currentIndexChanged, this, &CDlgSetCommu::OnOscPortChanged);
  // Must come before the defaults: SetTexts adds the parity entries, one of which is selected
  // below.
  SetTexts();

  // Defaults for both link kinds. ShowRecord fills the fields of the record's own kind, so these
  // are what the user finds after switching to the other kind.
  ui->editStation->setText("1");
  ui->editIp->setText("192.168.0.1");
  ui->comboBaud->setCurrentIndex(ui->comboBaud->findText("19200"));
  ui->comboParity->setCurrentIndex(1);
  ui->comboDataBits->setCurrentIndex(1);
  ui->comboStopBits->setCurrentIndex(0);
  ui->comboComPort->setCurrentIndex(0);
  ui->comboPort->setCurrentIndex(0);
  ShowRecord(RecordOf(m_pMachine));
  // Called directly because currentIndexChanged is not sent when the index stays the same, as with
  // a serial record while the first entry is already selected.
  OnLinkKindChanged();
}

CDlgSetCommu::~CDlgSetCommu() = default;

void CDlgSetCommu::SetTexts() {
  setWindowTitle(Lang("IDD431_Title"));
  // The control id picks both the widget and its text: id 1210 takes the text "IDD431_1210". A
  // widget without the property reads as 0, which is not in the list.
  for (const int id : {1210, 1172, 1164, 1211, 1212, 1171, 1167, 1168, 1169, 1170, 1, 2}) {
    for (QWidget* w : findChildren<QWidget*>()) {
      if (w->property(kCtrlIdProperty).toInt() == id) SetTextOf(w, Lang("IDD431_" + std::to_string(id)));
    }
  }
  for (const char* key : {"IDD431_2000", "IDD431_2001", "IDD431_2002"}) ui->comboParity->addItem(Lang(key));
  TranslateDialog(this, IDD);
}

void CDlgSetCommu::ShowRecord(const tagConverterInfo& record) {
  if (record.linkKind == 1) {
    ui->comboKind->setCurrentIndex(ui->comboKind->findData(QString(kEthernetKindText)));
    ui->editIp->setText(IpText(record.ip));
    // Port 100 selects the first entry, every other port the second.
    ui->comboPort->setCurrentIndex(record.port == 100 ? 0 : 1);
    return;
  }
  ui->comboKind->setCurrentIndex(ui->comboKind->findData(QString(kSerialKindText)));
  ui->editStation->setText(QString::number(record.station));
  // Ports 1 to 6 map to indexes 0 to 5. A value outside the list leaves the default selected, as
  // for baud rate, data bits and stop bits below.
  if (record.comPort >= 1 && record.comPort <= kSerialPortCount) ui->comboComPort->setCurrentIndex(record.comPort - 1);
  const int baud = ui->comboBaud->findText(QString::number(record.baud));
  if (baud >= 0) ui->comboBaud->setCurrentIndex(baud);
  // A letter other than 'n' or 'e' is shown as the third entry; ReadEntries uses the same index
  // order to get back to the letter.
  ui->comboParity->setCurrentIndex(record.parity == 'n' ? 0 : record.parity == 'e' ? 1 : 2);
  if (record.dataBits == 7 || record.dataBits == 8) ui->comboDataBits->setCurrentIndex(record.dataBits - 7);
  if (record.stopBits == 1 || record.stopBits == 2) ui->comboStopBits->setCurrentIndex(record.stopBits - 1);
}

void CDlgSetCommu::OnLinkKindChanged() {
  const QString kind = ui->comboKind->currentData().toString();
  if (kind == kSerialKindText) {
    ShowSerialLayout();
  } else if (kind == kEthernetKindText) {
    ShowEthernetLayout();
  }
}

void CDlgSetCommu::OnPortChanged() {
  // The two port lists select the same index. Each handler triggers the other through its signal,
  // and the comparison ends the exchange once both agree.
  if (ui->comboOscPort->currentIndex() != ui->comboPort->currentIndex())
    ui->comboOscPort->setCurrentIndex(ui->comboPort->currentIndex());
}

void CDlgSetCommu::OnOscPortChanged() {
  if (ui->comboPort->currentIndex() != ui->comboOscPort->currentIndex())
    ui->comboPort->setCurrentIndex(ui->comboOscPort->currentIndex());
}

void CDlgSetCommu::PlaceBelowBasicGroup(int basicHeight, int detailHeight, int buttonsTop, int dialogHeight) {
  ui->groupBasic->resize(ui->groupBasic->width(), basicHeight);
  // QRect::bottom() is the last row inside the group, so b is the first row below it. For serial
  // the detail group runs from b + 10 for 150 pixels to b + 160, and the buttons follow at b +
  // 170.
  const int b = ui->groupBasic->geometry().bottom() + 1;
  ui->groupDetail->setGeometry(ui->groupDetail->x(), b + 10, ui->groupDetail->width(), detailHeight);
  SetTop(ui->labelBaud, b + 40);
  SetTop(ui->labelParity, b + 70);
  SetTop(ui->labelDataBits, b + 100);
  SetTop(ui->labelStopBits, b + 130);
  // The serial and the Ethernet list of a row share one place; the layout functions show one of
  // them and hide the other.
  for (QWidget* first : {static_cast<QWidget*>(ui->comboBaud), static_cast<QWidget*>(ui->comboPort)}) SetTop(first, b + 35);
  for (QWidget* second : {static_cast<QWidget*>(ui->comboParity), static_cast<QWidget*>(ui->comboOscPort)}) SetTop(second, b + 65);
  SetTop(ui->comboDataBits, b + 95);
  SetTop(ui->comboStopBits, b + 125);
  SetTop(ui->buttonOk, b + buttonsTop);
  SetTop(ui->buttonCancel, b + buttonsTop);
  resize(width(), dialogHeight);
}

void CDlgSetCommu::ShowSerialLayout() {
  // Station and IP address share one place in the basic group, so the station field takes over the
  // geometry of the hidden IP field.
  ui->editStation->setGeometry(ui->editIp->geometry());
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStation, ui->labelComPort, ui->comboComPort, ui->comboBaud,
                                                    ui->comboParity, ui->labelDataBits, ui->comboDataBits,
                                                    ui->labelStopBits, ui->comboStopBits})
    w->show();
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editIp, ui->comboPort, ui->comboOscPort}) w->hide();
  // The first two detail rows are used by both kinds, so their labels stay visible and change
  // their text instead.
  ui->labelBaud->setText(Lang("IDS_CMachine_str33"));
  ui->labelParity->setText(Lang("IDS_CMachine_str34"));
  PlaceBelowBasicGroup(90, 150, 170, 400);
}

void CDlgSetCommu::ShowEthernetLayout() {
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editIp, ui->comboPort, ui->comboOscPort}) w->show();
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStation, ui->labelComPort, ui->comboComPort, ui->comboBaud,
                                                    ui->comboParity, ui->labelDataBits, ui->comboDataBits,
                                                    ui->labelStopBits, ui->comboStopBits})
    w->hide();
  ui->labelBaud->setText(Lang("IDS_CMachine_str35"));
  ui->labelParity->setText(Lang("IDS_CMachine_str36"));
  PlaceBelowBasicGroup(60, 90, 110, 310);
}

void CDlgSetCommu::Refuse(const char* key) { ShowMessage(this, GetLangText(key)); }

// Fields of the kind not chosen keep the values accept() copied from the drive's record. linkKind
// is written last, so after a refusal m_info still has the old kind.
bool CDlgSetCommu::ReadEntries(int& newKind) {
  const QString kind = ui->comboKind->currentData().toString();
  if (kind == kSerialKindText) {
    newKind = 0;
  } else if (kind == kEthernetKindText) {
    newKind = 1;
  } else {
    Refuse("IDS_CMachine_str37");
    return false;
  }
  if (newKind == 0) {
    const int station = DecimalValue(ui->editStation->text());
    // An empty station arrives here as -1 and is refused by the same test.
    if (station < 1 || station > 247) {
      Refuse("IDS_CMachine_str39");
      return false;
    }
    m_info.station = station;
    m_info.comPort = ui->comboComPort->currentIndex() + 1;
    static constexpr char kParity[] = {'n', 'e', 'o'};
    const int parity = ui->comboParity->currentIndex();
    m_info.parity = parity >= 0 && parity < 3 ? kParity[parity] : 'n';
    m_info.baud = DecimalValue(ui->comboBaud->currentText());
    m_info.dataBits = DecimalValue(ui->comboDataBits->currentText());
    m_info.stopBits = DecimalValue(ui->comboStopBits->currentText());
  } else {
    const std::uint32_t ip = ParseIp(ui->editIp->text());
    if (ip == 0) {
      Refuse("IDS_CMachine_str40");
      return false;
    }
    const int port = DecimalValue(ui->comboPort->currentText());
    const int oscPort = DecimalValue(ui->comboOscPort->currentText());
    if (port <= 0 || oscPort <= 0) {
      Refuse("IDS_CMachine_str41");
      return false;
    }
    m_info.ip = static_cast<std::int32_t>(ip);
    m_info.port = port;
    m_info.oscPort = oscPort;
  }
  m_info.linkKind = newKind;
  return true;
}

void CDlgSetCommu::accept() {
  // Without a store there is no record to start from, so OK does nothing and the dialog stays
  // open.
  if (!m_pMachine || !m_pMachine->m_pRecordStore.load()) return;
  const tagConverterInfo current = RecordOf(m_pMachine);
  // Starting from the present record keeps what the dialog does not edit, such as the drive's
  // name.
  m_info = current;
  int newKind = 0;
  if (!ReadEntries(newKind)) return;
  const bool applied = current.linkKind == 0 && newKind == 0 ? ApplySerialPortSettings() : ApplyOtherLink(newKind);
  if (applied) QDialog::accept();
}

// A serial drive that stays serial: its port settings go to every drive on its present port.
bool CDlgSetCommu::ApplySerialPortSettings() {
  const std::vector<CMachine*> sharers = Sharers(m_info, m_pMachine);
  if (sharers.empty()) {
    Refuse("IDS_CMachine_str42");
    return false;
  }
  for (CMachine* d : sharers) {
    // Stations must differ on one port: with drives 1 and 2 sharing it, changing 1 to 2 is
    // refused.
    if (d != m_pMachine && RecordOf(d).station == m_info.station) {
      Refuse("IDS_CMachine_str42");
      return false;
    }
  }
  // The sharers follow the drive to its new port; the sharer test compares only the port
  // settings of the drives already there, so their stations are compared here.
  std::vector<int> stations;
  // The edited drive counts with its new station, the others with their stored ones. If stations 1
  // and 2 move to a port where another drive has station 2, the change is refused even though the
  // edited drive is station 1.
  for (CMachine* d : sharers) stations.push_back(d == m_pMachine ? m_info.station : RecordOf(d).station);
  for (CMachine* d : g_DriveList) {
    // The sharers move together; without this skip they would collide with themselves when the
    // port stays the same.
    if (std::find(sharers.begin(), sharers.end(), d) != sharers.end()) continue;
    const tagConverterInfo r = RecordOf(d);
    if (r.linkKind == 0 && r.comPort == m_info.comPort &&
        std::find(stations.begin(), stations.end(), r.station) != stations.end()) {
      Refuse("IDS_CMachine_str42");
      return false;
    }
  }
  if (!SettleOscilloscope(0, 0)) return false;
  SetSignalTable(0);
  if (sharers.size() >= 2 && !AskYesNo(this, GetLangText("IDS_CDlgSetCommu_str2"))) return false;
  std::vector<tagConverterInfo> old;
  // Taken before the first change, since the way back after a failure needs the records as they
  // were.
  for (CMachine* d : sharers) old.push_back(RecordOf(d));
  // All sharers are disconnected before the first one changes, so none keeps using the port with
  // the old settings meanwhile.
  for (CMachine* d : sharers) d->Disconnect();
  for (std::size_t i = 0; i < sharers.size(); ++i) {
    tagConverterInfo record = old[i];
    record.linkKind = 0;
    record.comPort = m_info.comPort;
    record.baud = m_info.baud;
    record.dataBits = m_info.dataBits;
    record.parity = m_info.parity;
    record.stopBits = m_info.stopBits;
    // The port settings go to every sharer, but the station belongs to one drive, so the others
    // keep theirs.
    if (sharers[i] == m_pMachine) record.station = m_info.station;
    if (Modify(record, sharers[i])) continue;
    // The port's drives must keep one set of settings: the ones already changed go back, the
    // failed one is back on its old link, the rest are connected again as they were.
    for (std::size_t j = 0; j < i; ++j) Modify(old[j], sharers[j]);
    // With three sharers and a failure at the second, the first is changed back, the second needs
    // nothing more, and the third is reconnected because it was disconnected above but not yet
    // changed.
    for (std::size_t j = i + 1; j < sharers.size(); ++j) Reconnect(sharers[j], old[j]);
    Refuse("IDS_CDlgSetCommu_str3");
    return false;
  }
  return true;
}

// A drive that was or becomes an Ethernet drive: only its own entry changes.
bool CDlgSetCommu::ApplyOtherLink(int newKind) {
  const int oldKind = RecordOf(m_pMachine).linkKind;
  if (!ConflictFree(m_info, m_pMachine)) {
    Refuse("IDS_CMachine_str42");
    return false;
  }
  if (!SettleOscilloscope(oldKind, newKind)) return false;
  // The table is switched before Modify, which reconnects the drive, so the old pointer is kept to
  // put back if the change fails.
  const tagSignalTable* oldTable = m_pMachine->m_pSignalTable;
  SetSignalTable(newKind);
  if (!Modify(m_info, m_pMachine)) {
    m_pMachine->m_pSignalTable = oldTable;
    Refuse("IDS_CDlgSetCommu_str3");
    return false;
  }
  return true;
}

bool CDlgSetCommu::SettleOscilloscope(int oldKind, int newKind) {
  const int p = PositionOf(m_pMachine);
  if (m_pMachine->m_bOsciSampling) {
    if (!AskYesNo(this, GetLangText("IDD431_2003"))) return false;
    if (g_pOsciView) {
      g_pOsciView->OnMachineStopped(p);
      g_pOsciView->StopMachine(p);
    }
  }
  const std::string name = RecordOf(m_pMachine).name;
  bool hasChannel = false;
  for (int k = 0; k < kOsciChannelSlots && !hasChannel; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    const std::string channelName = OsciTextGet(c.szName);
    // The drive name is the part of the channel name before the first backslash: "Pump\Speed"
    // belongs to "Pump". Without a backslash the whole text is compared. Link kind, model, version
    // and drive number must match too; the numbers count from 1, so list position 0 is drive 1.
    hasChannel = channelName.substr(0, channelName.find('\\')) == name && c.nLinkType == oldKind &&
                 OsciTextGet(c.szModel) == m_pMachine->GetModelName() &&
                 OsciTextGet(c.szVersion) == m_pMachine->GetVersion() && c.nDriveNo == p + 1;
  }
  // Channels are tied to the link kind, so they go when it changes. A serial drive staying serial
  // passes 0 and 0 and keeps them.
  if (hasChannel && oldKind != newKind) {
    if (!AskYesNo(this, GetLangText("IDD431_2004"))) return false;
    // Read again because sampling can still be on here, for instance when there was no
    // oscilloscope view to stop it.
    if (m_pMachine->m_bOsciSampling) {
      ShowMessage(this, GetLangText("IDD431_2005"));
      return false;
    }
    if (g_pOsciListBar) g_pOsciListBar->RemoveMachineChannels(m_pMachine);
  }
  return true;
}

void CDlgSetCommu::SetSignalTable(int kind) {
  // A drive without tables keeps the signal table it has.
  if (!m_pMachine->m_pTables) return;
  m_pMachine->m_pSignalTable = kind == 1 ? m_pMachine->m_pTables->ethSignals : m_pMachine->m_pTables->comSignals;
}
