/*
 * Swaps the application's Qt translator, removing the earlier one before trying to load the next.
 */
#include "app/shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool InstallQtTranslations(const std::string& languageCode) {
  // Becomes null if the application deletes its child translator first, so a later call cannot
  // delete it twice.
  static QPointer<QTranslator> installed;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  if (languageCode.empty() || !QCoreApplication::instance()) return false;
  const QLocale locale(QString::fromStdString(languageCode).toLower());
  // QLocale turns a name it does not know into the C locale.
  if (locale.language() == QLocale::C) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}
