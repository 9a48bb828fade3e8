/*
 * Turns a left press on a signal's row into a change of two things that belong together: the
 * item's image and the entry for its key in m_Select. The press runs through HitTest and
 * ToggleSignal and then on to the base tree, unless a limit refused it. The image decides whether
 * the signal is chosen or cleared, and the slot follows.
 */
#include "app/controls/TreeOptionsCtrl.h"

#include "app/model/language_text.h"

#include <QMessageBox>
#include <QMouseEvent>

namespace {

// A press anywhere on an item's row but its expand button toggles the signal.
constexpr UINT kToggleHits =
    TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT | TVHT_ONITEMSTATEICON;

// The drive number is the top byte: 0x03010005 gives 3.
constexpr std::uint32_t DriveByte(std::uint32_t key) { return key >> 24; }

}  // namespace

CTreeOptionsCtrl::CTreeOptionsCtrl(QWidget* parent, UINT style, UINT id) : CTreeCtrl(parent, style, id) {
  for (int i = 0; i < kSlots; ++i) m_Select[i] = g_OsciSelect[i];
}

CTreeOptionsCtrl::~CTreeOptionsCtrl() = default;

void CTreeOptionsCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QTreeWidgetItem* item = nullptr;
    const UINT flags = HitTest(e->position().toPoint(), &item);
    if (item != nullptr && (flags & kToggleHits) != 0 && !ToggleSignal(item)) {
      e->accept();
      return;
    }
  }
  CTreeCtrl::mousePressEvent(e);
}

// The limits refuse once they are reached, so a selection table that came in fuller than this
// handler would fill it (a saved channel set) takes no further signal either.
bool CTreeOptionsCtrl::ToggleSignal(QTreeWidgetItem* item) {
  const auto key = static_cast<std::uint32_t>(GetItemData(item));
  switch (GetItemImage(item)) {
    case kImageClear: {
      int used = 0;
      int sameDrive = 0;
      for (const tagOsciSelect& slot : m_Select) {
        if (slot.nKey == 0) continue;
        ++used;
        if (DriveByte(slot.nKey) == DriveByte(key)) ++sameDrive;
      }
      if (used >= kSlots) {
        ShowLimitMessage(FormatLangText("IDS_CTreeOptionsCtrl_str1"));
        return false;
      }
      if (sameDrive >= kDriveSlots) {
        ShowLimitMessage(FormatLangText("IDS_CTreeOptionsCtrl_str2"));
        return false;
      }
      SetItemImage(item, kImageChosen, kImageChosen);
      // used is below kSlots here, so a slot with key 0 exists and the loop finds one.
      for (tagOsciSelect& slot : m_Select) {
        if (slot.nKey == 0) {
          slot.nKey = key;
          slot.bNew = 1;
          break;
        }
      }
      return true;
    }
    case kImageChosen:
      SetItemImage(item, kImageClear, kImageClear);
      for (tagOsciSelect& slot : m_Select) {
        if (slot.nKey == key) {
          // Frees the slot in place, which can leave a gap; the next chosen signal takes the first
          // free slot.
          slot = tagOsciSelect{};
          break;
        }
      }
      return true;
    // An item with another image has no state to toggle, so the press simply goes on to the tree.
    default:
      return true;
  }
}

void CTreeOptionsCtrl::ShowLimitMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(g_strSoftTitle), QString::fromStdString(text),
                  QMessageBox::Ok, this);
  box.exec();
}
