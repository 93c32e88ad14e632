#include "controls/zoom_static.h"

#include "render/display_settings.h"

CZoomStatic::CZoomStatic(QWidget* parent) : CWindowWidget(nullptr, parent) { Attach(&m_surface); }

void CZoomStatic::DrawFrame() {
  plat::ClientDC dc(&m_surface);
  dc.Draw3dRect(m_surface.GetClientRect(), kFrameColour, kFrameColour);
}
