#include "app/aa_static_widget.h"

#include <QMetaObject>
#include <QMouseEvent>

#include "controls/cp932_text.h"
#include "platform/cp932.h"

CAAStaticWidget::CAAStaticWidget(CAAStatic* display, QWidget* parent)
    : CWindowWidget(display, parent), m_display(display) {
  setMouseTracking(true);
  setAccessibleName(tr("描画文字"));
}

QString CAAStaticWidget::AccessibleDescription() const {
  QString text = QString::fromStdString(m_display->m_strText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

void CAAStaticWidget::Report(void (CAAStaticWidget::*signal)(const AASTATIC_MOUSEINFO*), QPoint p) {
  plat::ClientDC dc(m_display);
  const AASTATIC_MOUSEINFO info{&dc, p.x(), p.y()};
  emit(this->*signal)(&info);
}

void CAAStaticWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ToDevice(event->position());
  if (parentWidget() && m_display->IsReportedPosition(p.x(), p.y())) {
    m_lastReport = p;
    Report(&CAAStaticWidget::mouseReport, p);
  }
  CWindowWidget::mouseMoveEvent(event);
}

void CAAStaticWidget::paintEvent(QPaintEvent* event) {
  CWindowWidget::paintEvent(event);
  // Every redraw of the display ends in a repaint, whatever caused it: what
  // is magnified is taken again from the new pixels, also after the mouse
  // left the display. A position the display no longer has (it became
  // smaller) is not.
  if (m_lastReport && parentWidget() && m_display->IsReportedPosition(m_lastReport->x(), m_lastReport->y()))
    Report(&CAAStaticWidget::redrawnUnderMouse, *m_lastReport);
}

void CAAStaticWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (parentWidget() && event->button() == Qt::LeftButton)
    QMetaObject::invokeMethod(this, &CAAStaticWidget::doubleClicked, Qt::QueuedConnection);
  CWindowWidget::mouseDoubleClickEvent(event);
}

void CAAStaticWidget::SizeWindow(QSize deviceSize) {
  // The font's pixel size follows the resolution.
  m_display->SetDrawFont(m_display->GetFontFace(), m_display->m_nFontSize);
  m_display->PreSubclassWindow(deviceSize.width(), deviceSize.height());
  m_display->Redraw();
}
