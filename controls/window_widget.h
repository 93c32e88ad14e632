// A Qt widget that shows a platform window's backing bitmap one to one,
// without scaling or smoothing, and repaints what the drawing code changed.
//
// One pixel of the window is one pixel of the screen: on a high-density
// screen the window has the widget's size in device pixels (the widget's
// size times the device pixel ratio), and text is rendered at the
// resolution of the device pixels (RenderingDpi).
//
// The widget's actions, when it is given any, are its context menu: opened
// by the right mouse button, and by the menu key or Shift+F10 while the
// widget has the focus.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/dc.h"

// The resolution, in dots per inch, of a screen whose logical pixel is one
// ninety-sixth of an inch at this device pixel ratio: 96 x ratio.
int RenderingDpi(qreal devicePixelRatio);
// Renders text from now on at the resolution of `widget`'s device pixels
// (plat::SetScreenDpiY(RenderingDpi)).
void FollowDevicePixels(const QWidget* widget);

class CWindowWidget : public QWidget {
  Q_OBJECT

 public:
  // The widget does not own the window; it sizes the window to itself. A
  // window made after the widget is attached later.
  CWindowWidget(plat::Window* window, QWidget* parent);
  ~CWindowWidget() override;

  plat::Window* PlatformWindow() const { return m_window; }

  // The widget's area in device pixels, rounded up: the window's size.
  QSize DeviceSize() const;
  // A position in the widget as the window's pixel under it.
  QPoint ToDevice(const QPointF& position) const;

  // What a screen reader hears the widget shows (its accessible
  // description); nothing by default.
  virtual QString AccessibleDescription() const { return {}; }

  // A copy of what the widget shows: its window's pixels, one image pixel
  // to one device pixel. The image's device pixel ratio stays 1, so that
  // other programs receive the rendered pixels as they are; its resolution
  // (dots per metre) is the one the text was rendered at, 96 dpi times the
  // device pixel ratio. A null image when the widget has no window. A
  // widget that shows its window otherwise (magnified) gives that instead.
  virtual QImage Picture() const;
  // A bitmap as Picture gives its window's: one image pixel to one bitmap
  // pixel, at the resolution of this ratio.
  static QImage PictureOf(const plat::Bitmap& bitmap, qreal devicePixelRatio);

 signals:
  // The drawing code changed the window's pixels (a client device context
  // on it was released with something drawn).
  void windowChanged();
  // The widget moved to a screen of another density, or the screen's scale
  // changed: its window was sized again, and text is now rendered at the
  // new resolution.
  void resolutionChanged();

 protected:
  void Attach(plat::Window* window);
  // A subclass that owns its window lets go of it before the window goes.
  void Detach();
  // Gives the window the widget's device size where it has another: after
  // a resize, and when the device pixel ratio changes (another screen, or a
  // new scale). Text is then rendered at the new resolution.
  void FitWindow();
  // Makes the window this size; subclasses draw it again. The default only
  // sizes the window.
  virtual void SizeWindow(QSize deviceSize);

  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  plat::Window* m_window;
};
