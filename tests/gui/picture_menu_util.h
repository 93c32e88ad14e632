// What the tests of the picture menus share: the menu as it reads, a way to
// answer a context menu, and a picture compared with a window's pixels.
#pragma once

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/bitmap.h"

namespace pictures {

// The picture menu, as its items read (a shortcut after a tab).
inline const QStringList kMenu = {QStringLiteral("コピー(&C)\tCtrl+C"), QStringLiteral("画像として保存...(&S)")};

// Where an image differs from a window's pixels; empty when it holds them
// one to one.
inline QString Difference(const QImage& image, const plat::Bitmap& bm) {
  if (image.size() != QSize(bm.width(), bm.height()))
    return QStringLiteral("image %1x%2, window %3x%4").arg(image.width()).arg(image.height()).arg(bm.width()).arg(bm.height());
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (const unsigned shown = image.pixel(x, y) & 0xFFFFFFu, own = bm.row(y)[x] & 0xFFFFFFu; shown != own)
        return QStringLiteral("pixel %1,%2: image %3, window %4")
            .arg(x)
            .arg(y)
            .arg(shown, 6, 16, QLatin1Char('0'))
            .arg(own, 6, 16, QLatin1Char('0'));
  return {};
}

// Does `open`, which opens a context menu and waits in it; once the menu
// shows, `key` goes to it (its window then has the keyboard). Returns the
// menu's items as they read, nothing when no menu opened.
inline QStringList InMenu(const std::function<void()>& open, Qt::Key key) {
  QStringList items;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    for (QAction* a : menu->actions())
      items << a->text() + (a->shortcut().isEmpty() ? QString() : "\t" + a->shortcut().toString());
    QTest::keyClick(menu->windowHandle(), key);
  });
  poll.start();
  open();
  return items;
}

}  // namespace pictures
