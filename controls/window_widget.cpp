#include "controls/window_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include "controls/accessible.h"

int RenderingDpi(qreal devicePixelRatio) { return qRound(96 * devicePixelRatio); }

void FollowDevicePixels(const QWidget* widget) {
  plat::SetScreenDpiY(RenderingDpi(widget->devicePixelRatio()));
}

CWindowWidget::CWindowWidget(plat::Window* window, QWidget* parent)
    : QWidget(parent), m_window(nullptr) {
  InstallAccessibleInterfaces();
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (window) Attach(window);
}

void CWindowWidget::Attach(plat::Window* window) {
  m_window = window;
  m_window->SetInvalidateHandler([this](const plat::RECT& r) {
    // The logical pixels the changed device pixels lie in.
    const qreal ratio = devicePixelRatio();
    const QPoint topLeft(qFloor(r.left / ratio), qFloor(r.top / ratio));
    const QPoint end(qCeil(r.right / ratio), qCeil(r.bottom / ratio));
    update(QRect(topLeft, end - QPoint(1, 1)));
    emit windowChanged();
  });
}

void CWindowWidget::Detach() {
  if (m_window) m_window->SetInvalidateHandler(nullptr);
  m_window = nullptr;
}

CWindowWidget::~CWindowWidget() { Detach(); }

QSize CWindowWidget::DeviceSize() const {
  // Rounded up, so that the window covers every device pixel the widget
  // touches; the small amount keeps 1.1 x 300 at 330.
  const qreal ratio = devicePixelRatio();
  return QSize(qCeil(width() * ratio - 1e-6), qCeil(height() * ratio - 1e-6));
}

QPoint CWindowWidget::ToDevice(const QPointF& position) const {
  const qreal ratio = devicePixelRatio();
  return QPoint(qFloor(position.x() * ratio), qFloor(position.y() * ratio));
}

void CWindowWidget::FitWindow() {
  if (!m_window) return;
  const QSize device = DeviceSize();
  const plat::RECT rc = m_window->GetClientRect();
  if (rc.Width() == device.width() && rc.Height() == device.height()) return;
  FollowDevicePixels(this);
  SizeWindow(device);
}

void CWindowWidget::SizeWindow(QSize deviceSize) {
  m_window->SetClientSize(deviceSize.width(), deviceSize.height());
}

bool CWindowWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
      FitWindow();
      emit resolutionChanged();
      break;
    default:
      break;
  }
  return handled;
}

QImage CWindowWidget::Picture() const {
  const plat::Bitmap* bm = m_window ? m_window->backing() : nullptr;
  if (!bm) return {};
  return PictureOf(*bm, devicePixelRatio());
}

QImage CWindowWidget::PictureOf(const plat::Bitmap& bitmap, qreal devicePixelRatio) {
  const plat::Bitmap* bm = &bitmap;
  // The window's pixels are 0x00RRGGBB; an RGB32 image holds 0xFFRRGGBB.
  QImage image(bm->width(), bm->height(), QImage::Format_RGB32);
  for (int y = 0; y < bm->height(); ++y) {
    const plat::Pixel* from = bm->row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bm->width(); ++x) to[x] = 0xFF000000u | (from[x] & 0xFFFFFFu);
  }
  // Dots per metre: dpi / 0.0254, to the nearest whole number.
  const int dotsPerMetre = (RenderingDpi(devicePixelRatio) * 10000 + 127) / 254;
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

void CWindowWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (actions().isEmpty()) {
    QWidget::contextMenuEvent(event);
    return;
  }
  QMenu menu(this);
  menu.addActions(actions());
  menu.exec(event->globalPos());
}

void CWindowWidget::keyPressEvent(QKeyEvent* event) {
  // The keyboard's ways to the context menu. A platform that turns the menu
  // key into a context menu event of its own delivers this key to the open
  // menu, and a menu opened here takes that event: one menu either way.
  const bool menuKey = (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (!menuKey || actions().isEmpty() || QApplication::activePopupWidget()) {
    QWidget::keyPressEvent(event);
    return;
  }
  // The menu opens at the middle of the widget.
  const QPoint centre = rect().center();
  QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre), event->modifiers());
  contextMenuEvent(&menuEvent);
  event->accept();
}

void CWindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitWindow();
}

void CWindowWidget::paintEvent(QPaintEvent* event) {
  // A ratio that changed without telling the widget shows here first.
  FitWindow();
  QPainter p(this);
  const plat::Bitmap* bm = m_window ? m_window->backing() : nullptr;
  if (!bm) {
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  // Pixels are 0x00RRGGBB; RGB32 ignores the top byte. One pixel of the
  // image covers one device pixel.
  QImage image(reinterpret_cast<const uchar*>(bm->bits()), bm->width(), bm->height(), bm->stride(),
               QImage::Format_RGB32);
  const qreal ratio = devicePixelRatio();
  image.setDevicePixelRatio(ratio);
  // The device pixels under the rectangle to repaint.
  const QRect r = event->rect();
  const QPoint first(qFloor(r.left() * ratio), qFloor(r.top() * ratio));
  const QPoint end(qCeil((r.right() + 1) * ratio), qCeil((r.bottom() + 1) * ratio));
  const QRect source = QRect(first, end - QPoint(1, 1)).intersected(image.rect());
  p.drawImage(QPointF(source.topLeft()) / ratio, image, source);
}
