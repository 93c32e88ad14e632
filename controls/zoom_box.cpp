#include "controls/zoom_box.h"

#include <QAction>
#include <QEvent>
#include <QWheelEvent>

#include "render/magnify.h"

CZoomBox::CZoomBox(QWidget* parent, const QString& standard) : QSpinBox(parent) {
  setRange(standard.isEmpty() ? kMinZoom : 0, kMaxZoom);
  setSpecialValueText(standard);
  setSuffix(tr("倍"));
  setValue(minimum());
  setAccelerated(false);
  // Typed levels take effect as typed.
  setKeyboardTracking(true);
}

void CZoomBox::StepFrom(QWidget* window, const QList<QWidget*>& views) {
  auto add = [&](const QList<QKeySequence>& keys, int step) {
    auto* action = new QAction(window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, step] { stepBy(step); });
    window->addAction(action);
  };
  const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
  add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
       QKeySequence(QKeyCombination(keypad, Qt::Key_Plus))},
      1);
  add({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(keypad, Qt::Key_Minus))}, -1);
  for (QWidget* view : views) view->installEventFilter(this);
}

bool CZoomBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      if (delta != 0) stepBy(delta > 0 ? 1 : -1);
      wheel->accept();
      return true;
    }
  }
  return QSpinBox::eventFilter(watched, event);
}
