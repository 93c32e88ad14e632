/*
 * Sorts a window's child widgets once by where they lie around an area, then replaces them from
 * those stored places for each new size.
 */
#include "controls/dialog_stretch.h"

#include <algorithm>

void CDialogStretch::Capture(QWidget* window, const QRect& area) {
  items_.clear();
  const int areaRight = area.x() + area.width(), areaBottom = area.y() + area.height();
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    Item item{w, w->geometry()};
    const QRect& r = item.place;
    // Ends are x + width, one past the last pixel, since QRect::right() would give one less.
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    if (r.y() >= areaBottom) {
      item.moveY = true;  // below the area
    } else if (bottom > area.y()) {
      // Level with the area.
      item.moveX = r.x() >= areaRight;
      item.growX = r.x() <= area.x() && right >= areaRight;
      item.growY = r.y() <= area.y() && bottom >= areaBottom;
    }
    items_.push_back(item);
  }
}

// Starts from the captured places, not the current ones, so repeated calls don't add up. An extra
// of 30 x -5 counts as 30 x 0.
void CDialogStretch::Apply(QSize extra) const {
  const int dx = std::max(0, extra.width()), dy = std::max(0, extra.height());
  for (const Item& item : items_) {
    if (!item.widget) continue;
    QRect r = item.place;
    if (item.moveX) r.translate(dx, 0);
    if (item.moveY) r.translate(0, dy);
    if (item.growX) r.setWidth(r.width() + dx);
    if (item.growY) r.setHeight(r.height() + dy);
    if (item.widget->geometry() != r) item.widget->setGeometry(r);
  }
}
