// The text display on screen: shows the display's window one to one,
// reports the mouse inside its margins and posts double-clicks. The display
// renders at the widget's size in device pixels and reports positions in
// them.
#pragma once

#include <QPoint>
#include <optional>

#include "controls/window_widget.h"
#include "render/aa_static.h"

class CAAStaticWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CAAStaticWidget(CAAStatic* display, QWidget* parent);

  CAAStatic* Display() const { return m_display; }
  // The text shown.
  QString AccessibleDescription() const override;

 signals:
  // Sent synchronously while the mouse moves inside the margins; the device
  // context in the record is valid during the call.
  void mouseReport(const AASTATIC_MOUSEINFO* info);
  // The same record for the last position reported, after every repaint
  // (also once the mouse has left the display): what is magnified can show
  // the new pixels.
  void redrawnUnderMouse(const AASTATIC_MOUSEINFO* info);
  // Posted: arrives after the mouse event that caused it.
  void doubleClicked();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A new device size: the surface is made again at that size and the
  // text rendered at the new resolution.
  void SizeWindow(QSize deviceSize) override;

 private:
  // The record of a position in the display's pixels, to `signal`.
  void Report(void (CAAStaticWidget::*signal)(const AASTATIC_MOUSEINFO*), QPoint position);

  CAAStatic* m_display;
  std::optional<QPoint> m_lastReport;  // the last position reported
};
