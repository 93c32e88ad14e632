// The magnified view beside the text display: a frame, and whatever the
// dialog stretches into it. Its surface has the view's size in device
// pixels.
#pragma once

#include "controls/window_widget.h"
#include "platform/dc.h"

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

 protected:
  void SizeWindow(QSize deviceSize) override;

 private:
  plat::Window m_surface;
};
