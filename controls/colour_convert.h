// Colours between COLORREF (0x00BBGGRR) and Qt.
#pragma once

#include <QColor>

#include "platform/types.h"

// The automatic marker's top byte is dropped.
inline QColor ToQColor(plat::COLORREF c) {
  return QColor(static_cast<int>(plat::GetRValue(c)), static_cast<int>(plat::GetGValue(c)),
                static_cast<int>(plat::GetBValue(c)));
}

inline plat::COLORREF ToColorref(const QColor& c) {
  return plat::RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                   static_cast<unsigned>(c.blue()));
}
