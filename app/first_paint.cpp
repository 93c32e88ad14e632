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

namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(std::string path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(watched);
    if (!done_ && event->type() == QEvent::Expose && window && window->isExposed()) {
      done_ = true;
      // Qt paints and flushes the window while it handles this event; the
      // timer runs once it has.
      QTimer::singleShot(0, this, [this] { Report(); });
    }
    return false;
  }

 private:
  void Report() {
    // The round trip makes sure the server has the window's pixels.
    QGuiApplication::sync();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    if (std::FILE* out = std::fopen(path_.c_str(), "w")) {
      std::fprintf(out, "%lld\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      std::fclose(out);
    }
    QCoreApplication::quit();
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
