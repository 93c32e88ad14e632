// The blend slider: a standard horizontal trackbar.
#pragma once

#include <QSlider>

class CSliderCtrlEx : public QSlider {
  Q_OBJECT

 public:
  explicit CSliderCtrlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
  }
};
