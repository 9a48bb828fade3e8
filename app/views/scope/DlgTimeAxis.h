#pragma once
// The time-axis dialog (template 330): asks for the time span across the plot, in seconds with
// at most two decimals, above 0 and at most 600. Its controls are placed in code at the
// template's positions; the texts come from the language file.
#include <QDialog>

class QLineEdit;

class CDlgTimeAxis : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 330;
  static constexpr int IDC_SPAN = 307;
  static constexpr int IDC_UNIT = 1185;

  explicit CDlgTimeAxis(QWidget* parent = nullptr);

  // In: the span shown when the dialog opens; out: the span accepted.
  float m_fTimeSpan = 10.0f;

  QLineEdit* SpanEdit() const { return m_pEdit; }
  int exec() override;

 public Q_SLOTS:
  void accept() override;

 private:
  void OnSpanChanged();
  QLineEdit* m_pEdit = nullptr;
};
