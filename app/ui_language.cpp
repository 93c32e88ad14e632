#include "app/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <string>
#include <vector>

UiLanguage ChooseUiLanguage(const QStringList& uiLanguages) {
  std::vector<std::string> languages;
  for (const QString& name : uiLanguages) languages.push_back(name.toStdString());
  return plat::ChooseUiLanguage(languages);
}

UiLanguage ChooseUiLanguage(const QLocale& locale) {
  if (locale.language() == QLocale::C) return UiLanguage::kJapanese;
  return ChooseUiLanguage(locale.uiLanguages());
}

namespace {

// The translators installed last; the application owns them.
QPointer<QTranslator> g_own;
QPointer<QTranslator> g_qt;

}  // namespace

bool InstallTranslators(UiLanguage language) {
  QCoreApplication* app = QCoreApplication::instance();
  delete g_own;  // a translator leaves the application as it goes
  delete g_qt;
  plat::SetInterfaceLanguage(language);
  const bool english = language == UiLanguage::kEnglish;
  // Qt's catalogues are installed with Qt (qt6-translations-l10n); without
  // them Qt speaks English.
  auto* qt = new QTranslator(app);
  if (qt->load(QLocale(english ? QLocale::English : QLocale::Japanese), QStringLiteral("qtbase"),
               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt);
    g_qt = qt;
  } else {
    delete qt;
  }
  if (!english) return true;  // the texts are written in Japanese
  // Built into the program: nothing to look for on the disk.
  auto* own = new QTranslator(app);
  if (!own->load(QStringLiteral(":/i18n/satin_en.qm"))) {
    delete own;
    return false;
  }
  QCoreApplication::installTranslator(own);
  g_own = own;
  return true;
}
