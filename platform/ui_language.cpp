#include "platform/ui_language.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace plat {
namespace {

std::atomic<UiLanguage> g_language{UiLanguage::kJapanese};

// A locale name's language part, lower case: "en_US.UTF-8" is "en".
std::string LanguagePart(std::string_view name) {
  std::string part;
  for (char c : name) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    part += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return part;
}

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

UiLanguage ChooseUiLanguage(const std::vector<std::string>& languages) {
  for (const std::string& name : languages) {
    const std::string part = LanguagePart(name);
    if (part == "ja" || part == "c" || part == "posix") return UiLanguage::kJapanese;
    if (part == "en") return UiLanguage::kEnglish;
  }
  return UiLanguage::kJapanese;
}

UiLanguage UiLanguageOf(std::string_view lcAll, std::string_view lcMessages, std::string_view lang,
                        std::string_view language) {
  const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (locale.empty() || locale == "C" || locale == "POSIX") return UiLanguage::kJapanese;
  std::vector<std::string> languages;
  for (std::size_t begin = 0; begin <= language.size();) {
    const std::size_t end = std::min(language.find(':', begin), language.size());
    if (end > begin) languages.emplace_back(language.substr(begin, end - begin));
    begin = end + 1;
  }
  if (languages.empty()) languages.emplace_back(locale);
  return ChooseUiLanguage(languages);
}

UiLanguage UiLanguageOfEnvironment() {
  return UiLanguageOf(Environment("LC_ALL"), Environment("LC_MESSAGES"), Environment("LANG"),
                      Environment("LANGUAGE"));
}

UiLanguage InterfaceLanguage() { return g_language.load(); }
void SetInterfaceLanguage(UiLanguage language) { g_language.store(language); }

}  // namespace plat
