// The WaterProof renderer on screen: shows its window one to one. It takes
// no mouse input of its own.
#pragma once

#include "controls/window_widget.h"
#include "waterproof/wave_proof.h"

class CWaveProofWidget : public CWindowWidget {
  Q_OBJECT

 public:
  CWaveProofWidget(CWaveProof* proof, QWidget* parent);

  CWaveProof* Proof() const { return m_proof; }

 protected:
  // A new client size is painted at once, as a paint after a resize would.
  void resizeEvent(QResizeEvent* event) override;

 private:
  CWaveProof* m_proof;
};
