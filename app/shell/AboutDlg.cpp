/*
 * Fills the about box with the title, the version and a language-file text, which becomes
 * clickable only if WebLinkOf accepts it.
 */
#include "app/shell/AboutDlg.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "ui_CAboutDlg.h"

#include <QDesktopServices>

QUrl WebLinkOf(const QString& text) {
  QUrl url(text.trimmed(), QUrl::StrictMode);
  // The host test refuses forms such as "http:readme", which have a scheme but name no server.
  if (!url.isValid() || url.host().isEmpty()) return {};
  QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https" ? url : QUrl();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CAboutDlg>()) {
  ui->setupUi(this);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CAboutDlg::accept);
  TranslateDialog(this, IDD);
  ui->labelVersion->setTextFormat(Qt::PlainText);
  ui->labelVersion->setText(QString::fromStdString(g_strSoftTitle + "," + g_strSoftVersion));

  QString text = QString::fromStdString(GetLangText("IDD100_1232"));
  m_link = WebLinkOf(text);
  if (m_link.isEmpty()) {
    // Plain text shows any markup in the language text literally.
    ui->labelLink->setTextFormat(Qt::PlainText);
    ui->labelLink->setText(text);
    return;
  }
  ui->labelLink->setTextFormat(Qt::RichText);
  // Both the address and the visible text are escaped, so neither can add markup of its own.
  ui->labelLink->setText("<a href=\"" + m_link.toString(QUrl::FullyEncoded).toHtmlEscaped() + "\">" +
                         text.toHtmlEscaped() + "</a>");
  // Keeps the label from opening the link itself; the handler below opens m_link.
  ui->labelLink->setOpenExternalLinks(false);
  connect(ui->labelLink, &QLabel::linkActivated, this, [this] { QDesktopServices::openUrl(m_link); });
}

CAboutDlg::~CAboutDlg() = default;
