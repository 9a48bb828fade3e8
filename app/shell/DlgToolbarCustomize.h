#pragma once
// Toolbar customisation: for the main toolbar and each user toolbar, which buttons show and in
// what order; and new user toolbars (at most ten). The dialog edits copies; the caller takes
// them back after OK.
#include "app/shell/toolbar_layout.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CDlgToolbarCustomize;
}

struct tagToolbarEdit {
  int windowId;            // ID_VIEW_TOOLBAR or a user toolbar's id
  std::string name;
  tagToolbarLayout layout;
};

class CDlgToolbarCustomize : public QDialog {
  Q_OBJECT

 public:
  // The caption and icon of a command, for the list.
  using Describe = std::function<std::pair<QString, QIcon>(int id)>;
  // userCommands: what a new user toolbar can hold.
  CDlgToolbarCustomize(std::vector<tagToolbarEdit> toolbars, std::vector<int> userCommands, Describe describe,
                       QWidget* parent = nullptr);
  ~CDlgToolbarCustomize() override;

  const std::vector<tagToolbarEdit>& Toolbars() const { return m_toolbars; }

  // The steps the buttons take, for the dialog's own use and for tests.
  void SelectToolbar(int index);
  void SetShown(int row, bool shown);
  void Move(int row, int step);
  // False when ten user toolbars exist already or the name is empty.
  bool AddUserToolbar(const std::string& name);

 private:
  void FillList();
  tagToolbarEdit& Current() { return m_toolbars[static_cast<std::size_t>(m_current)]; }

  std::unique_ptr<Ui::CDlgToolbarCustomize> ui;
  std::vector<tagToolbarEdit> m_toolbars;
  std::vector<int> m_userCommands;
  Describe m_describe;
  int m_current = 0;
  bool m_filling = false;
};
