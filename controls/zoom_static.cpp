/*
 * Keeps the view's pixel surface matched to its device size: each resize replaces and fills the
 * surface first, then draws the frame over it.
 */
#include "controls/zoom_static.h"

#include "controls/colour_convert.h"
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
