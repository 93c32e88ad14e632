#include "waterproof/wave_proof_widget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "controls/cp932_text.h"

CWaveProofWidget::CWaveProofWidget(CWaveProof* proof, QWidget* parent)
    : CWindowWidget(proof, parent), m_proof(proof) {
  setAccessibleName(QStringLiteral("WaterProof"));
}

QString CWaveProofWidget::AccessibleDescription() const {
  return FromCp932(m_proof->m_strText);
}

void CWaveProofWidget::SetScrollBar(QScrollBar* bar) {
  m_bar = bar;
  connect(bar, &QScrollBar::valueChanged, this, &CWaveProofWidget::ScrollTo);
  FitScrollBar();
}

void CWaveProofWidget::FitScrollBar() {
  if (!m_bar) return;
  const int window = m_proof->GetClientRect().Height();
  const int most = std::max(0, m_proof->ContentHeight() - window);
  const QSignalBlocker block(m_bar);
  m_bar->setRange(0, most);
  m_bar->setPageStep(std::max(1, window));
  m_bar->setSingleStep(std::max(1, window / 10));
  m_bar->setValue(std::min(m_proof->m_nScrollY, most));
  m_bar->setEnabled(most > 0);
  // A place that is no longer there: the waterfall as far down as it goes.
  if (m_proof->m_nScrollY != m_bar->value()) ScrollTo(m_bar->value());
}

void CWaveProofWidget::ScrollTo(int y) {
  if (m_proof->m_nScrollY == y) return;
  m_proof->m_nScrollY = y;
  plat::ClientDC dc(m_proof);
  m_proof->Paint(&dc);
}

void CWaveProofWidget::SizeWindow(QSize deviceSize) {
  m_proof->SetDrawFont(m_proof->GetFontFace(), m_proof->m_nFontSize);
  m_proof->SetClientSize(deviceSize.width(), deviceSize.height());
  // The off-screen surface, made at the first paint, has the window's size.
  if (m_proof->m_picture.IsValid()) m_proof->m_picture.Create(deviceSize.width(), deviceSize.height());
  // A taller window scrolls less far.
  if (m_bar) {
    const int most = std::max(0, m_proof->ContentHeight() - deviceSize.height());
    m_proof->m_nScrollY = std::min(m_proof->m_nScrollY, most);
  }
  plat::ClientDC dc(m_proof);
  m_proof->Paint(&dc);
  FitScrollBar();
}

void CWaveProofWidget::wheelEvent(QWheelEvent* event) {
  if (m_bar && m_bar->isEnabled()) {
    QCoreApplication::sendEvent(m_bar, event);
    return;
  }
  CWindowWidget::wheelEvent(event);
}

void CWaveProofWidget::keyPressEvent(QKeyEvent* event) {
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  if (m_bar && event->modifiers() == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
      case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
      case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
      case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
      case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
      case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
      default: break;
    }
  }
  if (action == QAbstractSlider::SliderNoAction) {
    CWindowWidget::keyPressEvent(event);
    return;
  }
  m_bar->triggerAction(action);
  event->accept();
}
