// PNG images built into the program.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The PNG image at `path` (a resource path such as ":/res/logo135.png"); a
// null image when it cannot be read. Read as PNG and nothing else: Qt's
// reader would otherwise load every image-format plugin to ask whether it
// reads the file too, which was most of the time start-up spent on images.
// Any thread.
QImage ReadPng(const QString& path);
// The same image as a pixmap, for the GUI thread.
QPixmap LoadPng(const QString& path);

// Loads every image-format plugin, as Qt does at the first image read
// without a format (the style reads its group-box frame so), for a thread
// that does it while the program starts. Any thread.
void LoadImagePlugins();
