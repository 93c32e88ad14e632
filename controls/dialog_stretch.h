// Room a window gains beyond its smallest size, given to areas of it. One
// area takes the room gained in height: the widgets level with it that
// span it grow taller, and the widgets below it move down. Areas take the
// room gained in width, areas level with each other sharing it in
// proportion to their weights: a widget level with an area that spans it
// grows, or moves right when it lies right of the area. A widget kept at the right edge moves
// right with it. Every other widget stays where it is, and at the smallest
// size every widget is where the window placed it.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class CDialogStretch {
 public:
  // An area that takes a share of the room gained in width.
  struct WideArea {
    QRect rect;
    int weight = 1;
  };

  // Takes the places of the window's child widgets now, at its smallest
  // size, and the areas (in the window's coordinates) that take the room.
  void Capture(QWidget* window, const QRect& tall, std::vector<WideArea> wide);
  // One area takes the room both ways.
  void Capture(QWidget* window, const QRect& area) { Capture(window, area, {{area, 1}}); }
  // Keeps a captured widget at its distance from the window's right edge.
  void KeepRight(QWidget* widget);
  // A captured widget grows taller with the room gained in height, or moves
  // down with it, as though it spanned the tall area or lay below it.
  void GrowTall(QWidget* widget);
  void MoveDown(QWidget* widget);
  // Places the widgets for a window `extra` larger than its smallest.
  void Apply(QSize extra) const;
  // The room gained in width that each wide area takes, in their order.
  std::vector<int> Shares(int extraWidth) const;

 private:
  struct Item {
    QPointer<QWidget> widget;
    QRect place;  // at the smallest size
    bool growY = false, moveY = false, keepRight = false;
    std::vector<bool> growX, moveX;  // per wide area
  };
  std::vector<Item> items_;
  std::vector<WideArea> wide_;
};
