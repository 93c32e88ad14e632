// Context menus in GUI tests: a menu runs its own event loop, so it is
// answered from a timer while the action that opened it waits.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// Does `open`, which opens a context menu and waits in it; once the menu
// shows, `key` goes to it (its window then has the keyboard). Returns the
// menu's items as they read (a shortcut after a tab), nothing when no menu
// opened.
inline QStringList AnswerMenu(const std::function<void()>& open, Qt::Key key) {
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
