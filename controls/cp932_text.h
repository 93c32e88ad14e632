// Names between the core, which holds face names in code page 932, and the
// widgets, which hold them as QString. A character code page 932 cannot
// hold becomes "?", as the platform's conversion makes it. (Text is UTF-8
// in the core: QString::toStdString and fromStdString.)
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/cp932.h"

inline QString FromCp932(std::string_view sjis) {
  return QString::fromStdString(plat::cp932::ToUtf8(sjis));
}

inline std::string ToCp932(const QString& text) { return plat::cp932::FromUtf8(text.toStdString()); }
