/*
 * Turns the dialog's entries into drive records, using one set of widgets arranged either for a
 * serial link or for Ethernet. The constructor fills the lists and connects the signals, then
 * OnInitDialog sets the defaults and calls the dependent handlers itself. OK runs ReadEntries and
 * the conflict check, then either stores one record or goes on through ReadRange and SearchRange
 * to the result dialog. A failed step returns with the dialog still open, and m_records counts
 * only up to m_recordCount.
 */
#include "app/shell/NewMachineDlg.h"

#include "app/controls/translate_dialog.h"
#include "app/model/drive_list.h"
#include "app/model/drive_search.h"
#include "app/model/file_name_rule.h"
#include "app/model/language_text.h"
#include "app/model/model_choice.h"
#include "app/model/settings.h"
#include "app/shell/FindMachineDlg.h"
#include "app/shell/menu_text.h"
#include "app/shell/shell_message.h"
#include "platform/serial.h"
#include "ui_CNewMachineDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <initializer_list>

namespace {

QString Lang(const std::string& key) { return QString::fromStdString(GetLangText(key)); }

// The decimal value of a text as a C conversion reads it: leading digits, 0 when there are none
// (an empty entry therefore fails the range checks).
int DecimalValue(const QString& text) {
  // from_chars leaves value untouched when it finds no number or one too large for int, so both
  // give 0. "12ab" gives 12, and "-5" gives -5, which is why callers test the lower bound too.
  const std::string s = text.trimmed().toStdString();
  int value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value;
}

// A dotted IPv4 address in host order (first octet in the top byte); false unless it is four
// numbers from 0 to 255.
bool ParseIp(const QString& text, std::uint32_t& ip) {
  const QStringList parts = text.trimmed().split('.');
  if (parts.size() != 4) return false;
  // From here on ip is overwritten even if a later octet fails: "10.1.x.4" returns false with ip
  // at 0x0A01. Callers must not use it after a false result.
  ip = 0;
  for (const QString& part : parts) {
    bool ok = false;
    const int octet = part.toInt(&ok);
    if (!ok || part.isEmpty() || octet < 0 || octet > 255) return false;
    ip = ip << 8 | static_cast<std::uint32_t>(octet);
  }
  return true;
}

QString IpText(std::uint32_t v) {
  return QString("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// One IP entry takes the other's first three octets and keeps its own last one.
void CopyNetwork(const QLineEdit* from, QLineEdit* to) {
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  // A source that is still half typed changes nothing, so the other entry follows only once the
  // address is complete.
  if (!ParseIp(from->text(), source)) return;
  if (!ParseIp(to->text(), target)) target = 0;
  const QString text = IpText((source & 0xFFFFFF00u) | (target & 0xFFu));
  if (to->text() != text) to->setText(text);
}

bool IsRefusedCharacter(QChar c) {
  static constexpr char16_t kRefused[] = {34, 42, 44, 47, 58, 60, 62, 63, 92, 124};
  return std::find(std::begin(kRefused), std::end(kRefused), c.unicode()) != std::end(kRefused);
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    // QLabel and QGroupBox are not buttons, so each needs its own branch; radio and push buttons
    // share the QAbstractButton one. Widgets of other kinds are left as they are.
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  }
}

void SetTop(QWidget* w, int top) { w->move(w->x(), top); }

}  // namespace

CNewMachineDlg::CNewMachineDlg(QWidget* parent)
    : QDialog(parent), m_records(kMaxRecords), ui(std::make_unique<Ui::CNewMachineDlg>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  // The compared text is stored as item data, so what the user sees can differ from it.
  // OnLinkKindChanged and ReadEntries look only at the data.
  ui->comboKind->addItem(kSerialKindText, QString(kSerialKindText));
  ui->comboKind->addItem("Ethernet", QString(kEthernetKindText));
  // Port n sits at index n - 1; ReadEntries adds the 1 back, so this order must stay without gaps.
  for (int n = 1; n <= kSerialPortCount; ++n)
    ui->comboComPort->addItem(
        QString("COM%1 (%2)").arg(n).arg(QString::fromStdString(platform::ComPortDevice(n, g_strSettingFile))));
  for (QLineEdit* e : {ui->editStartStation, ui->editEndStation})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  for (QLineEdit* e : {ui->editStartIp, ui->editEndIp})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
  // Reaches only the widgets that exist now, so it has to follow setupUi. A control added later
  // would need the filter installed separately.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

  connect(ui->buttonOk, &QPushButton::clicked, this, &CNewMachineDlg::OnBnClickedOk);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CNewMachineDlg::reject);
  // activated is sent only for a choice by the user, so code that sets the model or version must
  // call the handler itself. The link kind and port lists use currentIndexChanged, which code
  // triggers as well.
  connect(ui->comboModel, &QComboBox::activated, this, &CNewMachineDlg::OnModelChanged);
  connect(ui->comboKind, &QComboBox::currentIndexChanged, this, &CNewMachineDlg::OnLinkKindChanged);
  connect(ui->comboVersion, &QComboBox::activated, this, &CNewMachineDlg::OnVersionChanged);
  connect(ui->comboPort, &QComboBox::currentIndexChanged, this, &CNewMachineDlg::OnPortChanged);
  connect(ui->comboOscPort, &QComboBox::currentIndexChanged, this, &CNewMachineDlg::OnOscPortChanged);
  connect(ui->radioSingle, &QRadioButton::clicked, this, &CNewMachineDlg::OnAddSingle);
  connect(ui->radioMultiple, &QRadioButton::clicked, this, &CNewMachineDlg::OnAddMultiple);
  // textEdited is not sent for setText, so the two address entries can write to each other without
  // setting off the opposite handler.
  connect(ui->editStartIp, &QLineEdit::textEdited, this, &CNewMachineDlg::OnStartIpChanged);
  connect(ui->editEndIp, &QLineEdit::textEdited, this, &CNewMachineDlg::OnEndIpChanged);
  connect(ui->editStartStation, &QLineEdit::textChanged, this, &CNewMachineDlg::OnStartAddressChanged);
  OnInitDialog();
}

CNewMachineDlg::~CNewMachineDlg() = default;

void CNewMachineDlg::SetTexts() {
  setWindowTitle(StripMnemonics(Lang("IDS_MENU_OPERATE_ADD")));
  struct Text {
    int id;
    const char* key;
  };
  static constexpr Text kTexts[] = {
      {1205, "IDD421_1205"}, {1172, "IDD431_1172"}, {1164, "IDD431_1164"}, {1203, "IDD421_1203"},
      {1181, "IDD421_1181"}, {1204, "IDD421_1204"}, {1206, "IDD421_1206"}, {1207, "IDD421_1207"},
      {1171, "IDD431_1171"}, {1160, "IDD421_1160"}, {1161, "IDD421_1161"}, {1169, "IDD431_1169"},
      {1170, "IDD431_1170"}, {1, "IDD421_1"},       {2, "IDD421_2"},       {1208, "IDD421_1190"},
  };
  const QList<QWidget*> children = findChildren<QWidget*>();
  for (const Text& t : kTexts) {
    for (QWidget* w : children) {
      // A widget without the property reads as id 0, which is not in the table, so it keeps its
      // text. If several widgets carry the same id, they all get the text.
      if (w->property(kCtrlIdProperty).toInt() == t.id) SetTextOf(w, Lang(t.key));
    }
  }
  // The order matters: ReadEntries maps the list index to 'n', 'e' and 'o'.
  for (const char* key : {"IDD431_2000", "IDD431_2001", "IDD431_2002"}) ui->comboParity->addItem(Lang(key));
  TranslateDialog(this, IDD);
}

void CNewMachineDlg::OnInitDialog() {
  // Must come before the defaults, because the parity list is filled here and index 1 is selected
  // in it below.
  SetTexts();
  ui->comboModel->clear();
  for (const std::string& text : ModelDisplayList()) ui->comboModel->addItem(QString::fromStdString(text));
  ui->comboModel->setCurrentIndex(ui->comboModel->count() > 0 ? 0 : -1);
  ui->comboKind->setCurrentIndex(0);
  // Sends textChanged, so OnStartAddressChanged fills in the end station at once: with an empty
  // end entry, start 1 gives end 2.
  ui->editStartStation->setText("1");
  ui->editStartIp->setText("192.168.0.1");
  ui->editEndIp->setText("192.168.0.1");
  ui->radioSingle->setChecked(true);
  ui->comboBaud->setCurrentIndex(ui->comboBaud->findText("19200"));
  ui->comboParity->setCurrentIndex(1);
  ui->comboDataBits->setCurrentIndex(ui->comboDataBits->findText("8"));
  ui->comboStopBits->setCurrentIndex(ui->comboStopBits->findText("1"));
  ui->comboComPort->setCurrentIndex(0);
  ui->comboPort->setCurrentIndex(0);
  ui->comboOscPort->setCurrentIndex(0);
  ui->editEndIp->setEnabled(false);
  ui->editEndStation->setEnabled(false);
  // Setting the index above does not send activated, so the versions, ports and name are filled by
  // this call.
  OnModelChanged();
  // Index 0 was already current from the moment the kinds were added, before the signal was
  // connected. Selecting it again sends nothing, and without this call no layout would be applied.
  OnLinkKindChanged();
}

void CNewMachineDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The layout set the height before the window existed; the window manager may have sized it.
  if (!m_bResized) {
    m_bResized = true;
    OnLinkKindChanged();
  }
}

void CNewMachineDlg::OnModelChanged() {
  const QString model = ui->comboModel->currentText();
  // findText gives -1 when the port is not listed, which leaves both port lists without a
  // selection; ReadEntries then reads 0 and refuses. Both lists take the same index because their
  // entries are used as pairs.
  const int pair = model == "ZQ5500" ? ui->comboPort->findText("6000") : ui->comboPort->findText("100");
  ui->comboPort->setCurrentIndex(pair);
  ui->comboOscPort->setCurrentIndex(pair);
  ui->comboVersion->clear();
  for (const std::string& v : ModelVersions(model.toStdString())) ui->comboVersion->addItem(QString::fromStdString(v));
  ui->comboVersion->setCurrentIndex(ui->comboVersion->count() > 0 ? 0 : -1);
  OnVersionChanged();
}

void CNewMachineDlg::OnVersionChanged() {
  // Replaces whatever stands in the name entry, including a name typed by the user, each time the
  // model or version is chosen.
  ui->editName->setText(QString("%1-%2-%3")
                            .arg(ui->comboModel->currentText(), ui->comboVersion->currentText())
                            .arg(m_nameCounter));
}

void CNewMachineDlg::OnLinkKindChanged() {
  const QString kind = ui->comboKind->currentData().toString();
  if (kind == kSerialKindText) {
    ShowSerialLayout();
  } else if (kind == kEthernetKindText) {
    ShowEthernetLayout();
  }
}

// The tops and heights are fixed pixels, and only the radio buttons are placed relative to
// groupLink. Both callers keep the same spacing: serial details end at 310 + 150 = 460 with the
// buttons at 480, Ethernet details at 280 + 90 = 370 with the buttons at 390.
void CNewMachineDlg::PlaceLinkGroups(int basicHeight, int detailTop, int detailHeight, int radioOffset,
                                     int buttonsTop, int dialogHeight) {
  ui->groupLink->resize(ui->groupLink->width(), basicHeight);
  ui->groupDetail->setGeometry(ui->groupDetail->x(), detailTop, ui->groupDetail->width(), detailHeight);
  SetTop(ui->radioSingle, ui->groupLink->y() + radioOffset);
  SetTop(ui->radioMultiple, ui->groupLink->y() + radioOffset);
  SetTop(ui->buttonOk, buttonsTop);
  SetTop(ui->buttonCancel, buttonsTop);
  resize(width(), dialogHeight);
}

void CNewMachineDlg::ShowSerialLayout() {
  // The station entries take over the place of the address entries, which are hidden below, so
  // only one pair may be visible at a time.
  ui->editStartStation->setGeometry(ui->editStartIp->geometry());
  ui->editEndStation->setGeometry(ui->editEndIp->geometry());
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStartStation, ui->editEndStation, ui->labelComPort,
                                                    ui->comboComPort, ui->comboBaud, ui->comboParity,
                                                    ui->comboDataBits, ui->comboStopBits, ui->labelDataBits,
                                                    ui->labelStopBits})
    w->show();
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStartIp, ui->editEndIp, ui->comboPort, ui->comboOscPort})
    w->hide();
  // labelBaud and labelParity serve both layouts, captioning the two port lists under Ethernet.
  // Each layout must therefore set their text and position again, or those of the other would
  // remain.
  ui->labelBaud->setText(Lang("IDS_CMachine_str33"));
  SetTop(ui->labelBaud, 340);
  ui->labelParity->setText(Lang("IDS_CMachine_str34"));
  SetTop(ui->labelParity, 370);
  PlaceLinkGroups(140, 310, 150, 115, 480, 550);
}

void CNewMachineDlg::ShowEthernetLayout() {
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStartIp, ui->editEndIp, ui->comboPort, ui->comboOscPort})
    w->show();
  for (QWidget* w : std::initializer_list<QWidget*>{ui->editStartStation, ui->editEndStation, ui->labelComPort,
                                                    ui->comboComPort, ui->comboBaud, ui->comboParity,
                                                    ui->comboDataBits, ui->comboStopBits, ui->labelDataBits,
                                                    ui->labelStopBits})
    w->hide();
  ui->comboPort->move(ui->comboBaud->x(), 305);
  ui->comboOscPort->move(ui->comboParity->x(), 335);
  ui->labelBaud->setText(Lang("IDS_CMachine_str35"));
  SetTop(ui->labelBaud, 310);
  ui->labelParity->setText(Lang("IDS_CMachine_str36"));
  SetTop(ui->labelParity, 340);
  PlaceLinkGroups(110, 280, 90, 85, 390, 460);
}

void CNewMachineDlg::OnPortChanged() {
  // The two port handlers call each other through their signals; the comparison ends the exchange
  // once both indexes agree.
  if (ui->comboOscPort->currentIndex() != ui->comboPort->currentIndex())
    ui->comboOscPort->setCurrentIndex(ui->comboPort->currentIndex());
}

void CNewMachineDlg::OnOscPortChanged() {
  if (ui->comboPort->currentIndex() != ui->comboOscPort->currentIndex())
    ui->comboPort->setCurrentIndex(ui->comboOscPort->currentIndex());
}

void CNewMachineDlg::OnAddSingle() {
  ui->editEndIp->setEnabled(false);
  ui->editEndStation->setEnabled(false);
}

void CNewMachineDlg::OnAddMultiple() {
  ui->editEndIp->setEnabled(true);
  ui->editEndStation->setEnabled(true);
}

void CNewMachineDlg::OnStartIpChanged() { CopyNetwork(ui->editStartIp, ui->editEndIp); }

void CNewMachineDlg::OnEndIpChanged() { CopyNetwork(ui->editEndIp, ui->editStartIp); }

void CNewMachineDlg::OnStartAddressChanged() {
  const int a = DecimalValue(ui->editStartStation->text());
  const int b = DecimalValue(ui->editEndStation->text());
  // An end already at the highest station is left alone. Otherwise an end above the start stays
  // and any other becomes start + 1: start 5 with end 9 keeps 9, start 5 with end 3 gives 6.
  if (b == kMaxStation) return;
  ui->editEndStation->setText(QString::number(a < b ? b : a + 1));
}

bool CNewMachineDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Returning true stops the key press before the control gets it. Keys that produce no text,
    // such as the arrows, have an empty string and pass.
    if (text.size() == 1 && IsRefusedCharacter(text[0])) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CNewMachineDlg::Refuse(const char* key) { ShowMessage(this, GetLangText(key)); }

// Stops at the first bad entry after showing its message, so a record is complete only when true
// is returned. The version is not set here; OnBnClickedOk fills it in beforehand.
bool CNewMachineDlg::ReadEntries(tagConverterInfo& record) {
  const std::string shown = ui->comboModel->currentText().toStdString();
  record.model = ModelNameOfDisplayText(shown);
  const QString kind = ui->comboKind->currentData().toString();
  if (kind == kSerialKindText) {
    record.linkKind = 0;
  } else if (kind == kEthernetKindText) {
    record.linkKind = 1;
  } else {
    Refuse("IDS_CMachine_str37");
    return false;
  }
  const std::string typed = ui->editName->text().toStdString();
  if (!IsValidFileName(typed)) {
    Refuse("IDS_CNewProjectDlg_str5");
    return false;
  }
  record.name = TrimSpaces(typed);
  // Tested after trimming, since a name made only of spaces becomes empty just here.
  if (record.name.empty()) {
    Refuse("IDS_CMachine_str38");
    return false;
  }
  if (record.linkKind == 0) {
    record.station = DecimalValue(ui->editStartStation->text());
    record.comPort = ui->comboComPort->currentIndex() + 1;
    if (record.station < 1 || record.station > kMaxStation) {
      Refuse("IDS_CMachine_str39");
      return false;
    }
    static constexpr char kParity[] = {'n', 'e', 'o'};
    const int parity = ui->comboParity->currentIndex();
    // With nothing selected the index is -1, which must not reach the array; it counts as 'n'.
    record.parity = parity >= 0 && parity < 3 ? kParity[parity] : 'n';
    record.baud = DecimalValue(ui->comboBaud->currentText());
    record.dataBits = DecimalValue(ui->comboDataBits->currentText());
    record.stopBits = DecimalValue(ui->comboStopBits->currentText());
    return true;
  }
  std::uint32_t ip = 0;
  if (!ParseIp(ui->editStartIp->text(), ip) || ip == 0) {
    Refuse("IDS_CMachine_str40");
    return false;
  }
  record.ip = static_cast<std::int32_t>(ip);
  record.port = DecimalValue(ui->comboPort->currentText());
  record.oscPort = DecimalValue(ui->comboOscPort->currentText());
  if (record.port == 0 || record.oscPort == 0) {
    Refuse("IDS_CMachine_str41");
    return false;
  }
  return true;
}

bool CNewMachineDlg::ReadRange(const tagConverterInfo& record, int& n) {
  if (record.linkKind == 1) {
    std::uint32_t end = 0;
    const auto start = static_cast<std::uint32_t>(record.ip);
    if (!ParseIp(ui->editEndIp->text(), end) || (start & 0xFFFFFF00u) != (end & 0xFFFFFF00u)) {
      Refuse("IDS_CMachine_str43");
      return false;
    }
    // The upper three octets are equal at this point, so the last ones alone give the distance.
    // They are converted to int first so that a reversed range comes out negative and is refused
    // below.
    n = static_cast<int>(end & 0xFF) - static_cast<int>(start & 0xFF);
  } else {
    const int end = DecimalValue(ui->editEndStation->text());
    if (end < 1 || end > kMaxStation) {
      Refuse("IDS_CMachine_str39");
      return false;
    }
    n = end - record.station;
  }
  if (n < 0) {
    Refuse("IDS_CMachine_str44");
    return false;
  }
  return true;
}

void CNewMachineDlg::OnBnClickedOk() {
  tagConverterInfo record;
  record.version = ui->comboVersion->currentText().toStdString();
  if (ui->comboModel->currentText().isEmpty() || record.version.empty()) return;
  if (!ReadEntries(record)) return;
  // Runs for both modes; for a range the record tested is the one with the start address.
  if (!CheckMachineConflict(&record, nullptr)) {
    Refuse("IDS_CMachine_str42");
    return;
  }
  if (ui->radioSingle->isChecked()) {
    m_records[0] = record;
    m_nameCounter += 1;
    m_recordCount = 1;
    // The qualified call is needed: this class overrides accept() to run OnBnClickedOk, so a plain
    // accept() would recurse.
    QDialog::accept();
    return;
  }
  int n = 0;
  if (!ReadRange(record, n)) return;
  SearchRange(record, n);
}

void CNewMachineDlg::SearchRange(const tagConverterInfo& record, int n) {
  CFindMachine finder;
  int found = 0;
  {
    CFindMachineProgress progress;
    found = finder.Search(record, n + 1, progress);
  }
  if (found < 0) {
    Refuse("IDS_CMachine_str45");
    return;
  }
  if (found == 0) {
    Refuse("IDS_CMachine_str46");
    return;
  }
  // Naming uses up one number per found drive. With the counter at 4 and three drives the names
  // end in 4, 5 and 6 and the counter becomes 7; cancelling the result puts it back to 4. After an
  // accepted result it stays at 7 even if fewer drives were chosen.
  const std::int32_t counterBefore = m_nameCounter;
  const std::string unknown = GetLangText("IDS_CMachine_str47");
  std::vector<tagConverterInfo> named;
  for (int i = 0; i < found; ++i) {
    tagConverterInfo r = finder.Found(i);
    // An unrecognised drive is known by this language text standing in its model field, and no
    // latest version is looked up for it.
    if (r.model == unknown) {
      r.name = unknown + "-V1.00-" + std::to_string(m_nameCounter);
    } else {
      const std::string latest = GetLatestVersion(r.model);
      r.name = r.model + "-" + latest + "-" + std::to_string(m_nameCounter);
      // A drive of another model than the one chosen cannot use the chosen model's version.
      if (r.model != record.model) r.version = latest;
    }
    m_nameCounter += 1;
    named.push_back(std::move(r));
  }
  CFindMachineDlg result(this);
  result.SetFoundDrives(named.data(), static_cast<int>(named.size()));
  if (result.exec() != QDialog::Accepted) {
    m_nameCounter = counterBefore;
    return;
  }
  const std::vector<tagConverterInfo>& chosen = result.GetChosenDrives();
  // Limits the copy to the fixed size of m_records; choices beyond kMaxRecords are left out. An
  // empty choice gives 0 and still closes the dialog as accepted.
  const int k = std::min(static_cast<int>(chosen.size()), kMaxRecords);
  std::copy(chosen.begin(), chosen.begin() + k, m_records.begin());
  m_recordCount = k;
  QDialog::accept();
}
