#include "controls/banner_static.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>

CBannerStatic::CBannerStatic(QWidget* parent) : QLabel(parent) {
  setPixmap(QPixmap(QStringLiteral(":/res/logo135.png")));
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString CBannerStatic::Address() {
  return QSettings().value(QStringLiteral("banner/url")).toString();
}

void CBannerStatic::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CBannerStatic::mouseReleaseEvent(QMouseEvent* event) {
  // Released over the banner: the press may have started anywhere.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    const QString address = Address();
    if (!address.isEmpty()) {
      QDesktopServices::openUrl(QUrl(address));
      emit opened(address);
    }
  }
  event->accept();
}
