#include "controls/slider_ex.h"

#include <QKeyEvent>
#include <algorithm>

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::NoTicks);
  setSingleStep(1);
  setPageStep(std::max(1, (maximum() - minimum()) / 5));
}

void CSliderCtrlEx::sliderChange(SliderChange change) {
  if (change == SliderRangeChange) setPageStep(std::max(1, (maximum() - minimum()) / 5));
  QSlider::sliderChange(change);
}

void CSliderCtrlEx::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = SliderSingleStepAdd;
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = SliderSingleStepSub;
      break;
    case Qt::Key_PageDown:
      action = SliderPageStepAdd;
      break;
    case Qt::Key_PageUp:
      action = SliderPageStepSub;
      break;
    case Qt::Key_Home:
      action = SliderToMinimum;
      break;
    case Qt::Key_End:
      action = SliderToMaximum;
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  triggerAction(action);
  event->accept();
}
