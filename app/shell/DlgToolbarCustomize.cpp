/*
 * Edits a working copy of the toolbars: which buttons are shown, their order, and new user
 * toolbars. Each edit goes into m_toolbars, and the list widget is filled again or adjusted from
 * there, so a list row is also the button's index in the current layout. While the code itself
 * writes to the list, m_filling keeps the item signals from being taken for user clicks.
 */
#include "app/shell/DlgToolbarCustomize.h"

#include "app/model/language_text.h"
#include "app/shell/command_ids.h"
#include "ui_CDlgToolbarCustomize.h"

#include <QInputDialog>
#include <QPushButton>

namespace {
QString Text(const char* key) { return QString::fromStdString(GetLangText(key)); }
}  // namespace

CDlgToolbarCustomize::CDlgToolbarCustomize(std::vector<tagToolbarEdit> toolbars, std::vector<int> userCommands,
                                           Describe describe, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::CDlgToolbarCustomize>()),
      m_toolbars(std::move(toolbars)),
      m_userCommands(std::move(userCommands)),
      m_describe(std::move(describe)) {
  ui->setupUi(this);
  setWindowTitle(Text("IDS_CDlgToolbarCustomize_str1"));
  ui->labelToolbar->setText(Text("IDS_CDlgToolbarCustomize_str2"));
  ui->buttonNewToolbar->setText(Text("IDS_CDlgToolbarCustomize_str3"));
  ui->buttonUp->setText(Text("IDS_CDlgToolbarCustomize_str4"));
  ui->buttonDown->setText(Text("IDS_CDlgToolbarCustomize_str5"));
  for (const tagToolbarEdit& t : m_toolbars) ui->comboToolbar->addItem(QString::fromStdString(t.name));
  connect(ui->comboToolbar, &QComboBox::currentIndexChanged, this, [this](int i) { SelectToolbar(i); });
  connect(ui->listButtons, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!m_filling) SetShown(ui->listButtons->row(item), item->checkState() == Qt::Checked);
  });
  connect(ui->buttonUp, &QPushButton::clicked, this, [this] { Move(ui->listButtons->currentRow(), -1); });
  connect(ui->buttonDown, &QPushButton::clicked, this, [this] { Move(ui->listButtons->currentRow(), +1); });
  connect(ui->buttonNewToolbar, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QString name = QInputDialog::getText(this, Text("IDS_CDlgToolbarCustomize_str3"),
                                               Text("IDS_CDlgToolbarCustomize_str6"), QLineEdit::Normal, QString(), &ok);
    // Blanks are trimmed first, so a name made of spaces counts as empty and is refused by
    // AddUserToolbar.
    if (ok) AddUserToolbar(name.trimmed().toStdString());
  });
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  SelectToolbar(0);
}

CDlgToolbarCustomize::~CDlgToolbarCustomize() = default;

void CDlgToolbarCustomize::SelectToolbar(int index) {
  // Covers an empty toolbar list and the index -1 a combo box reports when nothing is selected.
  if (index < 0 || index >= static_cast<int>(m_toolbars.size())) return;
  m_current = index;
  // Setting the index calls this method again through the signal; the indexes are then equal,
  // which ends the recursion.
  if (ui->comboToolbar->currentIndex() != index) ui->comboToolbar->setCurrentIndex(index);
  FillList();
}

void CDlgToolbarCustomize::FillList() {
  m_filling = true;
  ui->listButtons->clear();
  for (const tagToolbarButton& b : Current().layout.buttons) {
    auto* item = new QListWidgetItem(ui->listButtons);
    if (b.id == ID_SEPARATOR) {
      item->setText(QStringLiteral("————"));
    } else {
      auto [caption, icon] = m_describe(b.id);
      item->setText(caption);
      item->setIcon(icon);
    }
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(b.shown ? Qt::Checked : Qt::Unchecked);
  }
  m_filling = false;
}

void CDlgToolbarCustomize::SetShown(int row, bool shown) {
  auto& buttons = Current().layout.buttons;
  if (row < 0 || row >= static_cast<int>(buttons.size())) return;
  buttons[static_cast<std::size_t>(row)].shown = shown;
  // A click has already changed the check mark, so it is set here just when the call came from
  // elsewhere and the two differ.
  if (QListWidgetItem* item = ui->listButtons->item(row); item && (item->checkState() == Qt::Checked) != shown) {
    m_filling = true;
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
  }
}

void CDlgToolbarCustomize::Move(int row, int step) {
  // A refused move leaves list and selection alone. After a move the refilled list has lost its
  // selection, so it is set on the button's new row, and repeated clicks carry the same button on.
  if (!MoveToolbarButton(Current().layout, row, step)) return;
  FillList();
  ui->listButtons->setCurrentRow(row + step);
}

bool CDlgToolbarCustomize::AddUserToolbar(const std::string& name) {
  if (name.empty()) return false;
  // Marks the window ids taken by user toolbars, so the new one gets the lowest free id: with the
  // first and third in use, it becomes the second. When all are taken, nothing is added and the
  // result is false.
  std::vector<bool> used(kUserToolbarCount, false);
  for (const tagToolbarEdit& t : m_toolbars)
    if (t.windowId >= ID_USER_TOOLBAR_FIRST && t.windowId <= ID_USER_TOOLBAR_LAST)
      used[static_cast<std::size_t>(t.windowId - ID_USER_TOOLBAR_FIRST)] = true;
  for (int k = 0; k < kUserToolbarCount; ++k) {
    if (used[static_cast<std::size_t>(k)]) continue;
    // Stored before the combo entry is added: an empty combo box selects its first entry at once,
    // and SelectToolbar must then find the toolbar.
    m_toolbars.push_back({ID_USER_TOOLBAR_FIRST + k, name, EmptyUserToolbarLayout(m_userCommands)});
    ui->comboToolbar->addItem(QString::fromStdString(name));
    SelectToolbar(static_cast<int>(m_toolbars.size()) - 1);
    return true;
  }
  return false;
}
