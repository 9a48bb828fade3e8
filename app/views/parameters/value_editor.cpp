#include "app/views/parameters/value_editor.h"

#include "app/controls/tree_list_hosts.h"
#include "app/model/para_edit_rows.h"

#include <QString>

namespace {
constexpr UINT kChangedText = 0x20000000;
}

bool CValueEditor::Prepare(CTreeListCtrl& list, const tagFunCode* code, int column) {
  const std::optional<WPARAM> word = code ? ParaEditModeWord(*code) : std::nullopt;
  if (!word) {
    list.SetColumnEditMode(EditModeWord(kEditNone, static_cast<UINT>(column)));
    return false;
  }
  m_texts.clear();
  m_list.clear();
  if (code->kind == 0) {
    for (const tagFunOption* o = code->options; o; o = o->next)
      m_texts.push_back(QString::fromStdString(o->text).toStdU16String());
    for (const std::u16string& t : m_texts) m_list.push_back(t.c_str());
    m_list.push_back(nullptr);
  }
  list.SetColumnEditMode(*word, m_list.empty() ? nullptr : m_list.data());
  return true;
}

int SwitchEditorOff(CTreeListCtrl& list, NMHDR* hdr, int columns) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  if (!nm->itemNew.hItem) return -1;
  const int column = nm->itemNew.cChildren;
  if (column >= 0 && column < columns) list.SetColumnEditMode(EditModeWord(kEditNone, static_cast<UINT>(column)));
  return column;
}

std::optional<std::string> EditedText(NMHDR* hdr, int column) {
  const auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
  if (!(di->item.mask & kChangedText) || !di->item.pszText || di->item.cChildren != column) return std::nullopt;
  return QString::fromUtf16(di->item.pszText).toStdString();
}
