#include "app/aa_static_widget.h"

#include <QMetaObject>
#include <QMouseEvent>

CAAStaticWidget::CAAStaticWidget(CAAStatic* display, QWidget* parent)
    : CWindowWidget(display, parent), m_display(display) {
  setMouseTracking(true);
}

void CAAStaticWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  plat::ClientDC dc(m_display);
  if (parentWidget() && m_display->IsReportedPosition(p.x(), p.y())) {
    const AASTATIC_MOUSEINFO info{&dc, p.x(), p.y()};
    emit mouseReport(&info);
  }
  CWindowWidget::mouseMoveEvent(event);
}

void CAAStaticWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (parentWidget() && event->button() == Qt::LeftButton)
    QMetaObject::invokeMethod(this, &CAAStaticWidget::doubleClicked, Qt::QueuedConnection);
  CWindowWidget::mouseDoubleClickEvent(event);
}
