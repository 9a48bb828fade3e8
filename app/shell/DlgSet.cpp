#include "app/shell/DlgSet.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/scope/osci_services.h"
#include "app/shell/shell_message.h"
#include "platform/profile.h"
#include "ui_CDlgSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The values behind the list positions.
constexpr int kTimeOuts[] = {1000, 1500, 2000, 5000};
constexpr int kRetries[] = {3, 5, 7, 9};
constexpr int kRetryTimes[] = {60000, 300000, 600000, 1800000};
constexpr int kRefreshPeriods[] = {5, 15, 30, 60};

constexpr int kSaveTimeMin = 1;
constexpr int kSaveTimeMax = 65535;

// Puts the value behind each item of the resource into the item, so that an item added for an
// unlisted setting reads back the same way.
template <std::size_t N>
void SetItemValues(QComboBox* list, const int (&values)[N]) {
  for (int i = 0; i < list->count() && static_cast<std::size_t>(i) < N; ++i) list->setItemData(i, values[i]);
}

// Selects the item holding the value. A value above 0 that no item holds becomes one more item,
// in value order, so that OK keeps it unless the user picks another; 0 or less selects the
// first item.
void ShowValue(QComboBox* list, int value, const QString& text) {
  int at = list->findData(value);
  if (at < 0 && value > 0) {
    at = 0;
    while (at < list->count() && list->itemData(at).toInt() < value) ++at;
    list->insertItem(at, text, value);
  }
  list->setCurrentIndex(std::max(0, at));
}

void SelectValue(QComboBox* list, int value) { list->setCurrentIndex(std::max(0, list->findData(value))); }

int ValueOf(const QComboBox* list) { return list->currentData().toInt(); }

// The reconnect interval as the list writes it: in minutes, or for a time that is no whole
// number of minutes in seconds or milliseconds.
QString RetryTimeText(int ms) {
  if (ms % 60000 == 0) return QString("%1min").arg(ms / 60000);
  if (ms % 1000 == 0) return QString("%1s").arg(ms / 1000);
  return QString("%1ms").arg(ms);
}

// The edit's text as a whole decimal number (spaces around it allowed); false when it is none.
bool ParseInteger(const QString& text, long long& value) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const char* last = s.data() + s.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last;
}

void SetLang(QWidget* w, const char* key) {
  const QString text = QString::fromStdString(GetLangText(key));
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  }
}

}  // namespace

CDlgSet::CDlgSet(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgSet>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgSet::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgSet::reject);
  connect(ui->checkRetryConnect, &QCheckBox::clicked, this, &CDlgSet::OnRetryConnectClicked);
  connect(ui->buttonDefaults, &QPushButton::clicked, this, &CDlgSet::OnRestoreDefaults);
  SetItemValues(ui->comboComTimeOut, kTimeOuts);
  SetItemValues(ui->comboEthTimeOut, kTimeOuts);
  SetItemValues(ui->comboComRetry, kRetries);
  SetItemValues(ui->comboEthRetry, kRetries);
  SetItemValues(ui->comboRetryTime, kRetryTimes);
  SetItemValues(ui->comboRefresh, kRefreshPeriods);
  ShowSettings();
  SetTexts();
}

CDlgSet::~CDlgSet() = default;

void CDlgSet::ShowSettings() {
  m_nSaveTime = g_nSaveTime;
  ShowValue(ui->comboComTimeOut, g_nComTimeOut, QString("%1ms").arg(g_nComTimeOut.load()));
  ShowValue(ui->comboEthTimeOut, g_nEthTimeOut, QString("%1ms").arg(g_nEthTimeOut.load()));
  ShowValue(ui->comboComRetry, g_nComRetry, QString::number(g_nComRetry.load()));
  ShowValue(ui->comboEthRetry, g_nEthRetry, QString::number(g_nEthRetry.load()));
  ShowValue(ui->comboRetryTime, g_nRetryTime, RetryTimeText(g_nRetryTime));
  ui->checkRetryConnect->setChecked(g_bRetryConnect);
  OnRetryConnectClicked();
  int refresh = g_nFunCodeTime;
  if (refresh == 0) refresh = 15;
  ui->checkRefresh->setChecked(refresh > 0);
  const int period = refresh == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(refresh);
  ShowValue(ui->comboRefresh, period, QString("%1s").arg(period));
  ui->editSaveTime->setText(QString::number(m_nSaveTime));
}

void CDlgSet::SetTexts() {
  TranslateDialog(this, IDD);
  setWindowTitle(QString::fromStdString(GetLangText("IDD416_Title")));
  SetLang(ui->groupSerial, "IDD416_1181");
  SetLang(ui->groupEthernet, "IDD416_1195");
  SetLang(ui->groupOffline, "IDD416_1200");
  SetLang(ui->labelComTimeOut, "IDD416_1196");
  SetLang(ui->labelEthTimeOut, "IDD416_1196");
  SetLang(ui->labelComRetry, "IDD416_1198");
  SetLang(ui->labelEthRetry, "IDD416_1198");
  SetLang(ui->checkRetryConnect, "IDD416_1138");
  SetLang(ui->labelRetryTime, "IDD416_1201");
  SetLang(ui->buttonDefaults, "IDD416_1121");
  SetLang(ui->groupSaveTime, "IDD416_1122");
  SetLang(ui->labelSaveTime, "IDD416_1123");
  SetLang(ui->buttonOk, "IDD416_1");
  SetLang(ui->buttonCancel, "IDD416_2");
  SetLang(ui->groupRefresh, "IDS_CDlgSet_str2");
  SetLang(ui->labelRefresh, "IDS_CDlgSet_str3");
  SetLang(ui->checkRefresh, "IDS_CDlgSet_str4");
}

void CDlgSet::OnRetryConnectClicked() { ui->comboRetryTime->setEnabled(ui->checkRetryConnect->isChecked()); }

void CDlgSet::OnRestoreDefaults() {
  SelectValue(ui->comboComTimeOut, 1000);
  SelectValue(ui->comboEthTimeOut, 1000);
  SelectValue(ui->comboComRetry, 5);
  SelectValue(ui->comboEthRetry, 5);
  ui->checkRetryConnect->setChecked(true);
  OnRetryConnectClicked();
  SelectValue(ui->comboRetryTime, 300000);
  ui->editSaveTime->setText(QString::number(30));
  SelectValue(ui->comboRefresh, 15);
  ui->checkRefresh->setChecked(true);
}

void CDlgSet::accept() {
  // Every value is checked before any is written, so a refused OK leaves the settings as they
  // were and the dialog as the user left it.
  long long saveTime = 0;
  if (!ParseInteger(ui->editSaveTime->text(), saveTime) || saveTime < kSaveTimeMin || saveTime > kSaveTimeMax) {
    ShowMessage(this, GetLangText("IDS_CDlgSet_str1"));
    return;
  }
  m_nSaveTime = static_cast<int>(saveTime);

  const int ethTimeOut = ValueOf(ui->comboEthTimeOut);
  const int ethRetry = ValueOf(ui->comboEthRetry);
  WriteComTimeOut(ValueOf(ui->comboComTimeOut));
  WriteEthTimeOut(ethTimeOut);
  WriteComRetry(ValueOf(ui->comboComRetry));
  WriteEthRetry(ethRetry);
  WriteRetryConnect(ui->checkRetryConnect->isChecked());
  WriteRetryTime(ValueOf(ui->comboRetryTime));
  if (g_pOsciView) g_pOsciView->SetSavedEthSettings(ethTimeOut, ethRetry);

  int refresh = ValueOf(ui->comboRefresh);
  if (!ui->checkRefresh->isChecked()) refresh = -refresh;
  m_bRefreshChanged = refresh != g_nFunCodeTime;
  WriteFunCodeTime(refresh);

  for (CMachine* drive : g_DriveList) drive->m_recordPeriod = m_nSaveTime * 1000;
  if (m_nSaveTime != g_nSaveTime) {
    g_nSaveTime = m_nSaveTime;
    platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, "SAVE-TIME", std::to_string(m_nSaveTime));
  }
  // The current drive's periodic parameter reads run with the period they were queued with;
  // a new period (or off) only takes effect once they are dropped and queued again.
  if (m_bRefreshChanged && g_pCurMachine) {
    g_pCurMachine->RearmCyclicReads();
    if (g_nFunCodeTime > 0) g_pCurMachine->StartCyclicParaRead(FunCodeRefreshPeriod());
  }
  QDialog::accept();
}
