/*
 * A horizontal slider that keeps its page step in proportion to its range, maps the keys itself
 * and paints its own disabled look. Key presses become slider actions, so the base class does the
 * clamping and signalling. When enabled, painting is left to QSlider.
 */
#include "controls/slider_ex.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::NoTicks);
  setSingleStep(1);
  // No range change has been reported yet, so this covers Qt's default range, 0 to 99: 99 / 5 =
  // 19.
  setPageStep(std::max(1, (maximum() - minimum()) / 5));
}

void CSliderCtrlEx::sliderChange(SliderChange change) {
  // setPageStep calls sliderChange again, but with a steps change, so it doesn't recurse further.
  // A range of 0 to 3 gives 0, raised to 1.
  if (change == SliderRangeChange) setPageStep(std::max(1, (maximum() - minimum()) / 5));
  QSlider::sliderChange(change);
}

// Handled here because QSlider would take Down as a step toward the minimum.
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

void CSliderCtrlEx::paintEvent(QPaintEvent* event) {
  if (isEnabled()) {
    QSlider::paintEvent(event);
    return;
  }
  // The slider as the style draws it (as QSlider does), on a transparent
  // pixmap at the screen's density, then dimmed as a disabled icon is.
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  if (tickPosition() != NoTicks) opt.subControls |= QStyle::SC_SliderTickmarks;
  const qreal ratio = devicePixelRatio();
  // Sized in device pixels: 100 x 20 at a ratio of 1.5 gives 150 x 30.
  QPixmap slider((QSizeF(size()) * ratio).toSize());
  slider.setDevicePixelRatio(ratio);
  // A new pixmap's contents are undefined until filled.
  slider.fill(Qt::transparent);
  {
    // The inner block ends this painter before the pixmap is read below.
    QPainter p(&slider);
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
  }
  QPainter(this).drawPixmap(0, 0, style()->generatedIconPixmap(QIcon::Disabled, slider, &opt));
}
