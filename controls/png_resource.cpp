#include "controls/png_resource.h"

#include <QImageReader>

QImage ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QPixmap LoadPng(const QString& path) { return QPixmap::fromImage(ReadPng(path)); }

void LoadImagePlugins() {
  // Finding a reader for an image of no named format asks every plugin.
  QImageReader reader(QStringLiteral(":/res/logo135.png"));
  reader.canRead();
}
