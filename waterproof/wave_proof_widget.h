// The WaterProof renderer on screen: shows its window one to one, at the
// widget's size in device pixels. It takes no mouse input of its own but
// the wheel: a scroll bar beside it scrolls the waterfall down to its
// 72-point line, moved also by the wheel over the widget and, while the
// widget has the focus, by Up, Down, PageUp, PageDown, Home and End.
#pragma once

#include <QPointer>
#include <QScrollBar>

#include "controls/window_widget.h"
#include "waterproof/wave_proof.h"

class CWaveProofWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CWaveProofWidget(CWaveProof* proof, QWidget* parent);

  CWaveProof* Proof() const { return m_proof; }
  // The text shown, line by line in its sizes.
  QString AccessibleDescription() const override;

  // The bar that scrolls the waterfall, in the waterfall's device pixels.
  void SetScrollBar(QScrollBar* bar);
  QScrollBar* ScrollBar() const { return m_bar; }
  // Fits the bar to the waterfall's height now (its settings changed),
  // keeping the place scrolled to where it still exists.
  void FitScrollBar();

 protected:
  // A new client size is painted at once, as a paint after a resize would,
  // at the resolution of the device pixels.
  void SizeWindow(QSize deviceSize) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ScrollTo(int y);

  CWaveProof* m_proof;
  QPointer<QScrollBar> m_bar;
};
