// The drop-down palette of a colour picker: an "Automatic" box, the 40 named
// colours in eight columns and a "More Colors..." box, like a menu.
#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "controls/colour_table.h"

// The popup knows nothing of the picker that opened it: it reports through
// its notify signal, and the picker connects to it.
class CColourPopupXP : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ITEM_NONE = -1;
  static constexpr int ITEM_MORE = -2;
  static constexpr int ITEM_AUTO = -3;

  // Created visible at `position` (screen coordinates, the bottom left
  // corner of `parent`, the picker); deletes itself when the selection ends.
  CColourPopupXP(plat::COLORREF startingColour, QWidget* parent,
                 const QString& automaticText, const QString& moreText,
                 const QString& registrySection, QPoint position);
  ~CColourPopupXP() override;

  int HotItem() const { return m_hotItem; }
  int ChosenItem() const { return m_chosenItem; }
  plat::COLORREF CurrentColour() const { return m_currentColour; }
  // The item's rectangle in client coordinates (empty for a missing box).
  QRect ItemRect(int item) const;
  int ItemAt(QPoint clientPoint) const;
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  int CellSize() const { return m_cellSize; }
  int Margin() const { return m_margin; }

  // The item an arrow key (Qt::Key_Up, _Down, _Left, _Right) moves to.
  static int NextItem(int hot, int key, int count, bool hasAutomatic, bool hasMore);

  void ChangeHotItem(int item);
  void End(bool accept);

 signals:
  // A report to the picker, delivered synchronously: WM_PICKER_SELCHANGE
  // when the hot item changes, WM_PICKER_SELENDOK or WM_PICKER_SELENDCANCEL
  // when the popup ends, with the colour described at each.
  void notify(int message, plat::COLORREF colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Layout(QPoint position);
  void FindChosenItem();
  QString CustomColourKey(int i) const;
  void DrawItem(QPainter& p, int item);
  bool HasAutomatic() const { return !m_automaticText.isEmpty(); }
  bool HasMore() const { return !m_moreText.isEmpty(); }

  int m_columns = 8;
  int m_rows = 0;
  int m_cellSize = 18;
  int m_margin = 2;
  int m_hotItem = ITEM_NONE;
  int m_chosenItem = ITEM_NONE;
  QString m_automaticText;
  QString m_moreText;
  QRect m_moreBox;
  QRect m_automaticBox;
  QFont m_font;
  plat::COLORREF m_startingColour;
  plat::COLORREF m_currentColour;
  QPointer<QWidget> m_parent;
  bool m_inColourDialog = false;
  bool m_ended = false;
  QString m_registrySection;
  // The menu colours, read once. Items are drawn in the 3-D menu look: hot
  // and chosen items keep the menu colour and get a raised or sunken frame.
  QColor m_menu, m_menuText;
  int m_pickerHeight = 0;
};
