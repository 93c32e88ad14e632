// How many rows a drop-down list shows when it opens.
#pragma once

#include <QComboBox>
#include <algorithm>

// Rows a drop-down list shows at least, where the screen has room for them
// (a style that drops the list as a popup menu shows every row it can).
inline constexpr int kMinListRows = 10;

// The rows of a list whose dialog template gives it `droppedHeight` pixels
// dropped down: as many as that holds, at least kMinListRows.
inline int ListRows(const QComboBox* combo, int droppedHeight) {
  const int row = std::max(1, combo->fontMetrics().height() + 2);
  return std::max(kMinListRows, (droppedHeight - 20) / row);
}
