// The language of the interface. Its texts are written in Japanese; the
// English ones come from the translation built into the program.
#pragma once

#include <QLocale>
#include <QStringList>

#include "platform/ui_language.h"

using plat::UiLanguage;

// The first of the user's languages that satin speaks, in the order
// QLocale::uiLanguages() lists them (from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG). The C locale, and a list with neither Japanese nor English, mean
// Japanese, the interface as it has always been.
UiLanguage ChooseUiLanguage(const QStringList& uiLanguages);
// The same for a locale, QLocale::system() at start-up: the C locale (LANG
// C or POSIX, or none set) means Japanese whatever Qt lists as its
// languages.
UiLanguage ChooseUiLanguage(const QLocale& locale);

// Installs the translations of `language` in the application, in place of
// those of an earlier call: satin's own texts (English only), and Qt's for
// its standard dialogs and the text fields' menus, from Qt's catalogues;
// what the core draws in words follows (plat::SetInterfaceLanguage).
// Returns false when satin's English translation cannot be loaded.
bool InstallTranslators(UiLanguage language);
