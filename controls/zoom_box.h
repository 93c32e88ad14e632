// The zoom level of a magnified view: a spin box of kMinZoom to kMaxZoom
// times (render/magnify.h), shown as "8倍", and the keys and the wheel that
// step it from the view it magnifies: Ctrl+plus and Ctrl+minus anywhere in
// the window, Ctrl and the wheel over the view. A box may also offer a
// level of its own below 1 (the main window's 8 x 20 pixels stretched over
// its view), shown by its name.
#pragma once

#include <QSpinBox>

class CZoomBox : public QSpinBox {
  Q_OBJECT

 public:
  // `standard`: the name of level 0, or empty for none (1 is then the
  // lowest level).
  explicit CZoomBox(QWidget* parent, const QString& standard = {});

  // Ctrl+plus (also Ctrl+= and the keypad's plus) and Ctrl+minus in
  // `window` step the box; Ctrl and the wheel over each of `views` too (a
  // view's own wheel is left alone otherwise).
  void StepFrom(QWidget* window, const QList<QWidget*>& views);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
