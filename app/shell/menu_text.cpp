#include "app/shell/menu_text.h"

#include <QRegularExpression>

QString StripMnemonics(const QString& label) {
  static const QRegularExpression bracketed(R"(\s*\(&[^&\s]\)$)");
  const QString text = QString(label).remove(bracketed);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;  // the marked letter, or the second '&'
    else if (text[i] == '&') continue;               // a lone '&' at the end marks nothing
    out += text[i];
  }
  return out;
}
