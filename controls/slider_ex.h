// The blend slider: a standard horizontal trackbar, with the trackbar's keys.
#pragma once

#include <QSlider>

class CSliderCtrlEx : public QSlider {
  Q_OBJECT

 public:
  explicit CSliderCtrlEx(QWidget* parent);

 protected:
  // Right and Down move toward the maximum by a line, Left and Up toward the
  // minimum; PageDown and PageUp by a page; Home and End to the ends.
  void keyPressEvent(QKeyEvent* event) override;
  // A page is a fifth of the range (integer division), at least 1.
  void sliderChange(SliderChange change) override;
  // Disabled, the slider is dimmed as the style dims a disabled icon: some
  // styles draw a disabled handle as an enabled one.
  void paintEvent(QPaintEvent* event) override;
};
