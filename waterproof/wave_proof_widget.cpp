#include "waterproof/wave_proof_widget.h"

#include <QResizeEvent>

CWaveProofWidget::CWaveProofWidget(CWaveProof* proof, QWidget* parent)
    : CWindowWidget(proof, parent), m_proof(proof) {}

void CWaveProofWidget::resizeEvent(QResizeEvent* event) {
  const plat::RECT before = m_proof->GetClientRect();
  CWindowWidget::resizeEvent(event);
  if (m_proof->GetClientRect() == before) return;
  plat::ClientDC dc(m_proof);
  m_proof->Paint(&dc);
}
