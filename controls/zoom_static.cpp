#include "controls/zoom_static.h"

#include <QPainter>

#include "controls/colour_convert.h"
#include "controls/outline_painter.h"
#include "render/display_settings.h"

CZoomStatic::CZoomStatic(QWidget* parent) : CWindowWidget(nullptr, parent) {
  Attach(&m_surface);
  setAccessibleName(tr("拡大表示"));
}

void CZoomStatic::DrawFrame() {
  plat::ClientDC dc(&m_surface);
  dc.Draw3dRect(m_surface.GetClientRect(), kFrameColour, kFrameColour);
}

void CZoomStatic::Clear() {
  const QSize size = DeviceSize();
  // Resized before the DC opens, because this replaces the bitmap.
  m_surface.SetClientSize(size.width(), size.height());
  plat::ClientDC dc(&m_surface);
  dc.FillSolidRect(m_surface.GetClientRect(), ToColorref(palette().color(QPalette::Window)));
}

void CZoomStatic::SizeWindow(QSize) {
  Clear();
  DrawFrame();
}

void CZoomStatic::SetOutlines(std::vector<PlacedOutline> outlines, const QTransform& fromDisplay) {
  if (outlines.empty() && m_outlines.empty()) return;
  m_outlines = std::move(outlines);
  m_fromDisplay = fromDisplay;
  update();
}

void CZoomStatic::paintEvent(QPaintEvent* event) {
  CWindowWidget::paintEvent(event);
  if (m_outlines.empty()) return;
  QPainter p(this);
  // Inside the frame, in logical pixels.
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  const qreal ratio = devicePixelRatio();
  PaintOutlines(p, m_outlines, m_fromDisplay * QTransform::fromScale(1 / ratio, 1 / ratio));
}
