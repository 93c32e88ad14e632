#include "waterproof/wave_proof_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "controls/cp932_text.h"
#include "platform/cp932.h"
#include "render/magnify.h"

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

void CWaveProofWidget::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == m_zoom) return;
  m_zoom = zoom;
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
