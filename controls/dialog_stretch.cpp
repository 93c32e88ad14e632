#include "controls/dialog_stretch.h"

#include <algorithm>
#include <cstdint>

namespace {

// Whether a widget's rows meet the area's.
bool Level(const QRect& r, const QRect& area) {
  return r.y() < area.y() + area.height() && r.y() + r.height() > area.y();
}

}  // namespace

void CDialogStretch::Capture(QWidget* window, const QRect& tall, std::vector<WideArea> wide) {
  items_.clear();
  wide_ = std::move(wide);
  const int tallBottom = tall.y() + tall.height();
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    Item item;
    item.widget = w;
    item.place = w->geometry();
    const QRect& r = item.place;
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    if (r.y() >= tallBottom) {
      item.moveY = true;  // below the area
    } else if (bottom > tall.y()) {
      item.growY = r.y() <= tall.y() && bottom >= tallBottom;
    }
    for (const WideArea& a : wide_) {
      const int areaRight = a.rect.x() + a.rect.width();
      const bool level = Level(r, a.rect);
      item.moveX.push_back(level && r.x() >= areaRight);
      item.growX.push_back(level && r.x() <= a.rect.x() && right >= areaRight);
    }
    items_.push_back(item);
  }
}

void CDialogStretch::KeepRight(QWidget* widget) {
  for (Item& item : items_)
    if (item.widget == widget) item.keepRight = true;
}

void CDialogStretch::GrowTall(QWidget* widget) {
  for (Item& item : items_)
    if (item.widget == widget) item.growY = true, item.moveY = false;
}

void CDialogStretch::MoveDown(QWidget* widget) {
  for (Item& item : items_)
    if (item.widget == widget) item.moveY = true, item.growY = false;
}

std::vector<int> CDialogStretch::Shares(int extraWidth) const {
  std::vector<int> shares(wide_.size(), 0);
  if (extraWidth <= 0) return shares;
  // Areas level with each other share the room; each row of them has all
  // of it. Each area its whole part; what rounding leaves goes to the first
  // of its row.
  std::vector<bool> done(wide_.size(), false);
  for (std::size_t i = 0; i < wide_.size(); ++i) {
    if (done[i]) continue;
    std::vector<std::size_t> row;
    std::int64_t total = 0;
    for (std::size_t j = i; j < wide_.size(); ++j)
      if (!done[j] && Level(wide_[j].rect, wide_[i].rect)) {
        row.push_back(j);
        done[j] = true;
        total += std::max(0, wide_[j].weight);
      }
    if (total == 0) continue;
    int given = 0;
    for (std::size_t j : row) {
      shares[j] = static_cast<int>(std::int64_t{extraWidth} * std::max(0, wide_[j].weight) / total);
      given += shares[j];
    }
    shares[row.front()] += extraWidth - given;
  }
  return shares;
}

void CDialogStretch::Apply(QSize extra) const {
  const int dx = std::max(0, extra.width()), dy = std::max(0, extra.height());
  const std::vector<int> shares = Shares(dx);
  for (const Item& item : items_) {
    if (!item.widget) continue;
    QRect r = item.place;
    int left = 0, width = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
      if (item.moveX[i]) left += shares[i];
      if (item.growX[i]) width += shares[i];
    }
    if (item.keepRight) left = dx;
    r.translate(left, item.moveY ? dy : 0);
    r.setWidth(r.width() + width);
    if (item.growY) r.setHeight(r.height() + dy);
    if (item.widget->geometry() != r) item.widget->setGeometry(r);
  }
}
