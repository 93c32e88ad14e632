// The text display on screen: shows the display's window one to one,
// reports the mouse inside its margins and posts double-clicks.
#pragma once

#include "controls/window_widget.h"
#include "render/aa_static.h"

class CAAStaticWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CAAStaticWidget(CAAStatic* display, QWidget* parent);

  CAAStatic* Display() const { return m_display; }

 signals:
  // Sent synchronously while the mouse moves inside the margins; the device
  // context in the record is valid during the call.
  void mouseReport(const AASTATIC_MOUSEINFO* info);
  // Posted: arrives after the mouse event that caused it.
  void doubleClicked();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CAAStatic* m_display;
};
