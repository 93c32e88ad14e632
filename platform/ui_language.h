// The language of satin's interface, for the parts of it the core draws
// (the contact sheet's heading): the GUI chooses it from Qt's list of the
// user's languages, satin-render from the same environment variables by the
// same rule, so that both draw the same pixels under the same locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class UiLanguage { kJapanese, kEnglish };

// The first of the user's languages that satin speaks: a name whose
// language part (before "_", "-", "." or "@") is "ja", "C" or "POSIX" means
// Japanese, "en" English; other languages are passed over; none of them
// means Japanese, the interface as it has always been.
UiLanguage ChooseUiLanguage(const std::vector<std::string>& languages);

// The user's language as Qt reads it from the environment: the locale is
// the first of LC_ALL, LC_MESSAGES and LANG that is set; none, "C" or
// "POSIX" is the C locale, which means Japanese whatever LANGUAGE says;
// otherwise the languages are LANGUAGE's (a list parted by colons), or
// that locale when LANGUAGE is empty.
UiLanguage UiLanguageOfEnvironment();
// The same for given values of those variables.
UiLanguage UiLanguageOf(std::string_view lcAll, std::string_view lcMessages, std::string_view lang,
                        std::string_view language);

// The interface's language for the whole process (Japanese until set).
UiLanguage InterfaceLanguage();
void SetInterfaceLanguage(UiLanguage language);

}  // namespace plat
