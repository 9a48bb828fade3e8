#pragma once
// The about box: the program title and version, and a link taken from the language file. Only
// an http: or https: address becomes a link; any other text is shown as plain text.
#include <QDialog>
#include <QUrl>

#include <memory>

namespace Ui {
class CAboutDlg;
}

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 100;
  static constexpr int IDC_VERSION = 1234;
  static constexpr int IDC_LINK = 1232;

  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  // The link's target; empty when the text is not an http: or https: address.
  QUrl LinkTarget() const { return m_link; }

 private:
  std::unique_ptr<Ui::CAboutDlg> ui;
  QUrl m_link;
};

// The address a link text names, when it is an http: or https: address with a host.
QUrl WebLinkOf(const QString& text);
