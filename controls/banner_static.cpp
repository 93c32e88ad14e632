/*
 * Shows the logo as a label that acts as a link: a left release inside it, or the accessible press
 * action, reaches Open, which passes the address in the settings to the desktop and then reports
 * it with opened.
 */
#include "controls/banner_static.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>

#include "controls/accessible.h"
#include "controls/png_resource.h"

CBannerStatic::CBannerStatic(QWidget* parent) : QLabel(parent) {
  InstallAccessibleInterfaces();
  setPixmap(LoadPng(QStringLiteral(":/res/logo135.png")));
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The logo's text.
  setAccessibleName(QStringLiteral("satin"));
}

QString CBannerStatic::Address() {
  return QSettings().value(QStringLiteral("banner/url")).toString();
}

// Accepted so that the press stops here; an ignored one would go on to the parent widget.
void CBannerStatic::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CBannerStatic::mouseReleaseEvent(QMouseEvent* event) {
  // Released over the banner: the press may have started anywhere.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
  event->accept();
}

void CBannerStatic::Open() {
  const QString address = Address();
  if (address.isEmpty()) return;
  QDesktopServices::openUrl(QUrl(address));
  emit opened(address);
}
