#pragma once
// The modeless find dialog of the function codes: a keyword and a direction. Each press of the
// find button (or Enter) brings the parameter editing view forward and moves its caret to the
// next matching row; Cancel (or Escape, or closing the window) hides the dialog and deletes it.
#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgFindCode : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 404;
  static constexpr int IDC_KEYWORD = 1129;
  static constexpr int IDC_UP = 1137;
  static constexpr int IDC_DOWN = 1138;
  static constexpr int IDC_FIND_NEXT = 1136;
  static constexpr int IDC_KEYWORD_LABEL = 1183;
  static constexpr int IDC_DIRECTION = 1184;

  // bringForward shows the parameter window with its editing view in front (the main frame's
  // part of a search); it may be empty.
  explicit CDlgFindCode(QWidget* parent, std::function<void()> bringForward = {});

  bool IsSearchUp() const;
  void OnFindNext();
  void OnCancel();

  QLineEdit* KeywordEdit() const { return m_pKeyword; }
  QRadioButton* UpButton() const { return m_pUp; }
  QRadioButton* DownButton() const { return m_pDown; }
  QPushButton* FindNextButton() const { return m_pFindNext; }
  QPushButton* CancelButton() const { return m_pCancel; }

  void accept() override { OnFindNext(); }
  void reject() override { OnCancel(); }

 private:
  std::function<void()> m_bringForward;
  QLineEdit* m_pKeyword = nullptr;
  QRadioButton* m_pUp = nullptr;
  QRadioButton* m_pDown = nullptr;
  QPushButton* m_pFindNext = nullptr;
  QPushButton* m_pCancel = nullptr;
};

// The editing view in front: its document window active, the project tree's parameter-list
// node selected and the editing view's tab current (main is the main window).
void BringEditingViewForward(QWidget* main);
