#include "waterproof/wave_proof_widget.h"

#include "controls/cp932_text.h"
#include "platform/cp932.h"

CWaveProofWidget::CWaveProofWidget(CWaveProof* proof, QWidget* parent)
    : CWindowWidget(proof, parent), m_proof(proof) {
  setAccessibleName(QStringLiteral("WaterProof"));
}

QString CWaveProofWidget::AccessibleDescription() const {
  return FromCp932(m_proof->m_strText);
}

void CWaveProofWidget::SizeWindow(QSize deviceSize) {
  m_proof->SetDrawFont(m_proof->GetFontFace(), m_proof->m_nFontSize);
  m_proof->SetClientSize(deviceSize.width(), deviceSize.height());
  // The off-screen surface, made at the first paint, has the window's size.
  if (m_proof->m_picture.IsValid()) m_proof->m_picture.Create(deviceSize.width(), deviceSize.height());
  plat::ClientDC dc(m_proof);
  m_proof->Paint(&dc);
}
