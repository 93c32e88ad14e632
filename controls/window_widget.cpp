#include "controls/window_widget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

CWindowWidget::CWindowWidget(plat::Window* window, QWidget* parent)
    : QWidget(parent), m_window(nullptr) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (window) Attach(window);
}

void CWindowWidget::Attach(plat::Window* window) {
  m_window = window;
  m_window->SetInvalidateHandler([this](const plat::RECT& r) {
    update(QRect(r.left, r.top, r.Width(), r.Height()));
  });
}

void CWindowWidget::Detach() {
  if (m_window) m_window->SetInvalidateHandler(nullptr);
  m_window = nullptr;
}

CWindowWidget::~CWindowWidget() { Detach(); }

void CWindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_window) return;
  const plat::RECT rc = m_window->GetClientRect();
  if (rc.Width() != width() || rc.Height() != height()) m_window->SetClientSize(width(), height());
}

void CWindowWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const plat::Bitmap* bm = m_window ? m_window->backing() : nullptr;
  if (!bm) {
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  // Pixels are 0x00RRGGBB; RGB32 ignores the top byte.
  const QImage image(reinterpret_cast<const uchar*>(bm->bits()), bm->width(), bm->height(),
                     bm->stride(), QImage::Format_RGB32);
  p.drawImage(event->rect().topLeft(), image, event->rect());
}
