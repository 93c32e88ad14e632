// PNG images built into the program.
#pragma once

#include <QPixmap>
#include <QString>

// The PNG image at `path` (a resource path such as ":/res/logo135.png"); a
// null pixmap when it cannot be read. Read as PNG and nothing else: Qt's
// reader would otherwise load every image-format plugin to ask whether it
// reads the file too, which was most of the time start-up spent on images.
QPixmap LoadPng(const QString& path);
