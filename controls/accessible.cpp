/*
 * Turns label texts into names to speak and gives the self-painting widgets their accessible
 * interfaces. Once Factory is installed, Qt hands it a class name and an object when it needs an
 * interface, and a null answer leaves the request to Qt's other factories. The interfaces work out
 * descriptions at each query, so they follow the widget and the settings, and they pass what they
 * don't handle to QAccessibleWidget.
 */
#include "controls/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "controls/banner_static.h"
#include "controls/window_widget.h"

QString SpokenName(const QString& text) {
  QString name;
  name.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // An "&" that ends the text marks no letter, so it fails this test and is kept as an ordinary
    // character.
    if (c == QLatin1Char('&') && i + 1 < text.size()) {
      if (text[i + 1] == QLatin1Char('&')) {
        name += c;
        ++i;
        continue;
      }
      // "(&F)": the whole group goes, with the spaces before it.
      if (i > 0 && text[i - 1] == QLatin1Char('(') && i + 2 < text.size() &&
          text[i + 2] == QLatin1Char(')')) {
        name.chop(1);
        while (name.endsWith(QLatin1Char(' '))) name.chop(1);
        // From the "&" this lands on the ")", and the loop's own ++i steps past it. In "Font (&F)"
        // the "(" and the space are chopped from the name already built, which leaves "Font".
        i += 2;
      }
      continue;  // a lone "&" marks the letter after it
    }
    name += c == QLatin1Char('\t') ? QLatin1Char(' ') : c;
  }
  return name.trimmed();
}

namespace {

// A widget that shows a rendered picture: an image to screen readers,
// described by what it shows.
class CWindowWidgetAccessible : public QAccessibleWidget {
 public:
  explicit CWindowWidgetAccessible(CWindowWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    // A description set on the widget itself wins over the computed one.
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
      return static_cast<const CWindowWidget*>(widget())->AccessibleDescription();
    return QAccessibleWidget::text(t);
  }
};

// The banner: a link to the maker's web page while it has an address, an
// image otherwise.
class CBannerAccessible : public QAccessibleWidget {
 public:
  explicit CBannerAccessible(CBannerStatic* w) : QAccessibleWidget(w, QAccessible::Graphic) {}

  QAccessible::Role role() const override {
    // Read afresh at each call, so a changed address setting changes the role, the linked state
    // and the actions together.
    return CBannerStatic::Address().isEmpty() ? QAccessible::Graphic : QAccessible::Link;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = role() == QAccessible::Link;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
      return CBannerStatic::Address();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (role() == QAccessible::Link) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action == pressAction() && role() == QAccessible::Link) {
      static_cast<CBannerStatic*>(widget())->Open();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Qt tries the object's own class name first and then those of its base classes, so a subclass
// without an entry here still gets its base's interface.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("CWindowWidget"))
    return new CWindowWidgetAccessible(static_cast<CWindowWidget*>(widget));
  if (className == QLatin1String("CBannerStatic"))
    return new CBannerAccessible(static_cast<CBannerStatic*>(widget));
  // The WaterProof dialog's frame picture.
  if (className == QLatin1String("CPictureStatic"))
    return new QAccessibleWidget(widget, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // The initialiser of a function-local static runs once, so each banner's constructor can call
  // this without registering the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}
