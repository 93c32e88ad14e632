#include "app/aa_static_widget.h"

#include <QMetaObject>
#include <QMouseEvent>

#include "platform/cp932.h"

CAAStaticWidget::CAAStaticWidget(CAAStatic* display, QWidget* parent)
    : CWindowWidget(display, parent), m_display(display) {
  setMouseTracking(true);
  setAccessibleName(tr("描画文字"));
}

QString CAAStaticWidget::AccessibleDescription() const {
  QString text = QString::fromStdString(plat::cp932::ToUtf8(m_display->m_strText));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

void CAAStaticWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ToDevice(event->position());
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

void CAAStaticWidget::SizeWindow(QSize deviceSize) {
  // The font's pixel size follows the resolution.
  m_display->SetDrawFont(m_display->GetFontFace(), m_display->m_nFontSize);
  m_display->PreSubclassWindow(deviceSize.width(), deviceSize.height());
  m_display->Redraw();
}
