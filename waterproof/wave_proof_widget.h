// The WaterProof renderer on screen: shows its window one to one, at the
// widget's size in device pixels. It takes no mouse input of its own.
#pragma once

#include "controls/window_widget.h"
#include "waterproof/wave_proof.h"

class CWaveProofWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CWaveProofWidget(CWaveProof* proof, QWidget* parent);

  CWaveProof* Proof() const { return m_proof; }
  // The text shown, line by line in its sizes.
  QString AccessibleDescription() const override;

 protected:
  // A new client size is painted at once, as a paint after a resize would,
  // at the resolution of the device pixels.
  void SizeWindow(QSize deviceSize) override;

 private:
  CWaveProof* m_proof;
};
