#include "app/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(std::string path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_ || event->type() != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed()) return false;
    done_ = true;
    // The window paints itself and hands its pixels to the window system
    // while it handles the event: handled here, so that the time is taken
    // right after.
    watched->event(event);
    Report(window->size());
    return true;
  }

 private:
  void Report(QSize size) {
    // A round trip: the X server has answered, so it has taken the pixels
    // sent before.
#if QT_CONFIG(xcb)
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
      xcb_connection_t* connection = x11->connection();
      std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    if (std::FILE* out = std::fopen(path_.c_str(), "w")) {
      std::fprintf(out, "%lld %d %d\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                   size.width(), size.height());
      std::fclose(out);
    }
    // Quit once the event loop runs again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

  std::string path_;
  bool done_ = false;
};

}  // namespace

void ReportFirstPaint(QWidget* window) {
  const char* path = std::getenv("SATIN_FIRST_PAINT");
  if (!path || !*path || !window || !window->windowHandle()) return;
  window->windowHandle()->installEventFilter(new FirstPaintWatch(path, window));
}
