// The WaterProof renderer on screen: shows its window one to one, at the
// widget's size in device pixels, or magnified from its top left corner.
// It takes no mouse input of its own but the wheel: a scroll bar beside it
// scrolls the waterfall down to its 72-point line, moved also by the wheel
// over the widget and, while the widget has the focus, by Up, Down, PageUp,
// PageDown, Home and End.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <memory>

#include "controls/window_widget.h"
#include "waterproof/wave_proof.h"

class CWaveProofWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CWaveProofWidget(CWaveProof* proof, QWidget* parent);

  CWaveProof* Proof() const { return m_proof; }
  // The text shown, line by line in its sizes.
  QString AccessibleDescription() const override;
  // Shows the waterfall magnified (render/magnify.h); 1: as it is.
  void SetZoom(int zoom);
  int Zoom() const { return m_zoom; }
  // What it shows: the window's pixels, magnified as shown.
  QImage Picture() const override;

  // The bar that scrolls the waterfall, in the waterfall's device pixels.
  void SetScrollBar(QScrollBar* bar);
  QScrollBar* ScrollBar() const { return m_bar; }
  // Fits the bar to the waterfall's height now (its settings or the zoom
  // changed), keeping the place scrolled to where it still exists.
  void FitScrollBar();

 protected:
  // A new client size is painted at once, as a paint after a resize would,
  // at the resolution of the device pixels.
  void SizeWindow(QSize deviceSize) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The window's top left part magnified over `region` of the widget's
  // device pixels.
  std::unique_ptr<plat::Bitmap> Magnified(const plat::RECT& region) const;
  // The waterfall's rows the widget shows: its height, less when magnified.
  int ShownHeight() const;
  void ScrollTo(int y);

  CWaveProof* m_proof;
  int m_zoom = 1;
  QPointer<QScrollBar> m_bar;
};
