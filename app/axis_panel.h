// The variable axes of the face being drawn, in a window of their own that
// follows its owner (it stays over it and moves with it) and leaves it
// usable: one row an axis, its name and tag as a label, a slider over its
// range and its value typed in a box (Enter takes it; a value outside the
// range is brought to its nearest end), and a button that sets every axis
// back to the style's own values. It knows nothing of who shows it: it
// shows the axes it is given and tells the values set (variationChanged).
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/face_style.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

class CAxisPanel : public QWidget {
  Q_OBJECT

 public:
  // A window of `owner`'s, placed beside it when first shown.
  explicit CAxisPanel(QWidget* owner);

  // The axes of the face `face` (its name for the title) with the values
  // they have now, and the style's own values: a variation tells only the
  // axes set to another value than the style's. `total` counts the axes
  // the face has, listed or not (a note tells of those not listed).
  void ShowAxes(const QString& face, const std::vector<plat::FontAxis>& axes,
                const std::vector<std::int32_t>& values, const std::vector<std::int32_t>& styleValues,
                int total);
  // No axes: a face that is not variable.
  void Clear(const QString& face);

  // The variation the rows set: "TAG=VALUE,..." of the axes away from the
  // style's values.
  QString Variation() const;
  int Rows() const { return static_cast<int>(m_rows.size()); }
  QSlider* Slider(int row) const;
  QLineEdit* ValueBox(int row) const;
  QPushButton* ResetButton() const { return m_reset; }

 signals:
  // The user set an axis: the variation the rows now set.
  void variationChanged(const QString& variation);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    plat::FontAxis axis;
    std::int32_t styleValue = 0;
    QSlider* slider = nullptr;
    QLineEdit* box = nullptr;
  };
  // A row's value shown in its slider and its box.
  void Set(Row& row, std::int32_t value);
  std::int32_t Value(const Row& row) const;
  void Changed();

  QWidget* m_owner;
  QLabel* m_title = nullptr;
  QLabel* m_note = nullptr;
  QWidget* m_rowsArea = nullptr;
  QVBoxLayout* m_rowsLayout = nullptr;
  QPushButton* m_reset = nullptr;
  std::vector<Row> m_rows;
  QPoint m_ownerPlace;  // where the owner was, to move by as much as it moves
  bool m_placed = false;
  bool m_showing = false;  // rows being set from ShowAxes: no signal
};
