// The WaterProof renderer on screen: shows its window one to one, at the
// widget's size in device pixels, or magnified from its top left corner.
// It takes no mouse input of its own.
#pragma once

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

 protected:
  // A new client size is painted at once, as a paint after a resize would,
  // at the resolution of the device pixels.
  void SizeWindow(QSize deviceSize) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The window's top left part magnified over `region` of the widget's
  // device pixels.
  std::unique_ptr<plat::Bitmap> Magnified(const plat::RECT& region) const;

  CWaveProof* m_proof;
  int m_zoom = 1;
};
