// A Qt widget that shows a platform window's backing bitmap one to one,
// without scaling or smoothing, and repaints what the drawing code changed.
#pragma once

#include <QWidget>

#include "platform/dc.h"

class CWindowWidget : public QWidget {
  Q_OBJECT

 public:
  // The widget does not own the window; it sizes the window to itself. A
  // window made after the widget is attached later.
  CWindowWidget(plat::Window* window, QWidget* parent);
  ~CWindowWidget() override;

  plat::Window* PlatformWindow() const { return m_window; }

 protected:
  void Attach(plat::Window* window);
  // A subclass that owns its window lets go of it before the window goes.
  void Detach();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  plat::Window* m_window;
};
