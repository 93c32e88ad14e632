// The magnified view beside the text display: a frame, and whatever the
// dialog stretches into it. Its surface has the view's size in device
// pixels. Over the pixels it may draw the ideal glyphs' outlines.
#pragma once

#include <QTransform>
#include <vector>

#include "controls/window_widget.h"
#include "platform/dc.h"
#include "render/coverage_score.h"

class CZoomStatic : public CWindowWidget {
  Q_OBJECT

 public:
  explicit CZoomStatic(QWidget* parent);
  ~CZoomStatic() override { Detach(); }

  plat::Window& Surface() { return m_surface; }
  // The one-pixel frame in the display's frame colour.
  void DrawFrame();
  // The surface at the view's device size, showing the dialog's colour
  // inside the frame until the mouse first moves over the text.
  void Clear();
  // Outlines drawn over the pixels: `fromDisplay` maps the display's pixels
  // to the surface's, as the dialog magnified them. None: nothing drawn.
  void SetOutlines(std::vector<PlacedOutline> outlines, const QTransform& fromDisplay);
  const std::vector<PlacedOutline>& Outlines() const { return m_outlines; }

 protected:
  void SizeWindow(QSize deviceSize) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  plat::Window m_surface;
  std::vector<PlacedOutline> m_outlines;
  QTransform m_fromDisplay;
};
