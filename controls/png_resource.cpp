#include "controls/png_resource.h"

#include <QImage>
#include <QImageReader>

QPixmap LoadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}
