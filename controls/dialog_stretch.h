// Room a window gains beyond its smallest size, all given to one area: the
// widgets that hold the area grow with it, the widgets beside it (right of
// it, level with it) move right, and the widgets below it move down; every
// other widget stays where it is. At the smallest size every widget is
// where the window placed it.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class CDialogStretch {
 public:
  // Takes the places of the window's child widgets now, at its smallest
  // size, and the area (in the window's coordinates) that takes the room.
  void Capture(QWidget* window, const QRect& area);
  // Places the widgets for a window `extra` larger than its smallest.
  void Apply(QSize extra) const;

 private:
  struct Item {
    QPointer<QWidget> widget;
    QRect place;  // at the smallest size
    bool growX = false, moveX = false, growY = false, moveY = false;
  };
  std::vector<Item> items_;
};
