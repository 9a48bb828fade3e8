#pragma once
// The tree of oscilloscope signals to choose from: every item is a check box for one signal.
// An item carries the signal's selection key as its item value and shows its state by its
// image (1 not selected, 2 selected, the selected image the same). The tree keeps its own copy
// of the 20 selection slots, taken from the oscilloscope's selection table when it is made;
// the signal-selection dialog reads them back when the user confirms.
#include "app/controls/TreeCtrl.h"
#include "app/scope/osci_store.h"

#include <string>

class CTreeOptionsCtrl : public CTreeCtrl {
  Q_OBJECT

 public:
  static constexpr int kImageClear = 1;
  static constexpr int kImageChosen = 2;
  static constexpr int kSlots = kOsciChannelSlots;  // signals chosen at most
  static constexpr int kDriveSlots = 10;            // signals of one drive chosen at most

  explicit CTreeOptionsCtrl(QWidget* parent = nullptr, UINT style = 0, UINT id = 0);
  ~CTreeOptionsCtrl() override;

  // The selection slots: key (drive number << 24 | signal kind << 16 | signal index; 0 free)
  // and flag (1 chosen).
  const tagOsciSelect* GetSlots() const { return m_Select; }
  tagOsciSelect* GetSlots() { return m_Select; }

  // What a left press on the item does before the tree's own handling: an unselected signal
  // is chosen unless a limit refuses it (then false, with the limit's message, and the tree's
  // own handling is skipped); a chosen one is cleared.
  bool ToggleSignal(QTreeWidgetItem* item);

 protected:
  // OnLButtonDown.
  void mousePressEvent(QMouseEvent* e) override;
  // An OK box with the program title; the signal-selection dialog's tests replace it.
  virtual void ShowLimitMessage(const std::string& text);

 private:
  tagOsciSelect m_Select[kSlots];
};
