// The magnified view beside the text display: a frame, and whatever the
// dialog stretches into it.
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

 private:
  plat::Window m_surface;
};
