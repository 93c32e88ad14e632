#include "waterproof/wave_proof_widget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>

#include "controls/cp932_text.h"
#include "render/magnify.h"

CWaveProofWidget::CWaveProofWidget(CWaveProof* proof, QWidget* parent)
    : CWindowWidget(proof, parent), m_proof(proof) {
  setAccessibleName(QStringLiteral("WaterProof"));
}

QString CWaveProofWidget::AccessibleDescription() const {
  return QString::fromStdString(m_proof->m_strText);
}

void CWaveProofWidget::SetScrollBar(QScrollBar* bar) {
  m_bar = bar;
  connect(bar, &QScrollBar::valueChanged, this, &CWaveProofWidget::ScrollTo);
  FitScrollBar();
}

int CWaveProofWidget::ShownHeight() const {
  return std::max(1, m_proof->GetClientRect().Height() / std::max(1, m_zoom));
}

void CWaveProofWidget::FitScrollBar() {
  if (!m_bar) return;
  const int shown = ShownHeight();
  const int most = std::max(0, m_proof->ContentHeight() - shown);
  const QSignalBlocker block(m_bar);
  m_bar->setRange(0, most);
  m_bar->setPageStep(shown);
  m_bar->setSingleStep(std::max(1, shown / 10));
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
  if (m_bar) m_proof->m_nScrollY = std::min(m_proof->m_nScrollY, std::max(0, m_proof->ContentHeight() - ShownHeight()));
  plat::ClientDC dc(m_proof);
  m_proof->Paint(&dc);
  FitScrollBar();
}

void CWaveProofWidget::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == m_zoom) return;
  m_zoom = zoom;
  FitScrollBar();
  update();
}

std::unique_ptr<plat::Bitmap> CWaveProofWidget::Magnified(const plat::RECT& region) const {
  const plat::Bitmap* shown = m_proof->backing();
  auto image = plat::Bitmap::Create(region.Width(), region.Height());
  if (!shown || !image) return nullptr;
  Magnification m;
  m.zoom = m_zoom;
  m.originX = -region.left;
  m.originY = -region.top;
  m.from = shown->bounds();
  Magnify(*shown, m, *image, image->bounds());
  return image;
}

void CWaveProofWidget::paintEvent(QPaintEvent* event) {
  if (m_zoom == 1 || !m_proof->backing()) {
    CWindowWidget::paintEvent(event);
    return;
  }
  const qreal ratio = devicePixelRatio();
  const QRect r = event->rect();
  const QSize device = DeviceSize();
  const plat::RECT region = plat::RECT{qFloor(r.left() * ratio), qFloor(r.top() * ratio), qCeil((r.right() + 1) * ratio),
                                       qCeil((r.bottom() + 1) * ratio)}
                                .Intersect(plat::RECT{0, 0, device.width(), device.height()});
  if (region.IsEmpty()) return;
  const auto image = Magnified(region);
  if (!image) return;
  QImage shown(reinterpret_cast<const uchar*>(image->bits()), image->width(), image->height(), image->stride(),
               QImage::Format_RGB32);
  shown.setDevicePixelRatio(ratio);
  QPainter p(this);
  p.drawImage(QPointF(region.left / ratio, region.top / ratio), shown);
}

QImage CWaveProofWidget::Picture() const {
  if (m_zoom == 1 || !m_proof->backing()) return CWindowWidget::Picture();
  const QSize device = DeviceSize();
  const auto image = Magnified(plat::RECT{0, 0, device.width(), device.height()});
  return image ? PictureOf(*image, devicePixelRatio()) : QImage();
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
