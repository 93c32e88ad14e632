#include "app/sheet_worker.h"

#include <QMetaObject>
#include <QThread>
#include <utility>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Between updates of a sheet being drawn.
constexpr qint64 kUpdateMilliseconds = 250;

// The drawing thread gives way to the dialog's where both want the CPU: on
// Linux a thread has a scheduling priority (nice value) of its own.
void LowerThisThreadsPriority() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace

CSheetWorker::CSheetWorker(QObject* parent) : QObject(parent) {
  m_thread = QThread::create([this] { Run(); });
  m_thread->setObjectName(QStringLiteral("contact sheet"));
  m_thread->start();
}

CSheetWorker::~CSheetWorker() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_generation.fetch_add(1);  // stops a sheet being drawn
  m_wake.notify_all();
  m_thread->wait();
  delete m_thread;
}

quint64 CSheetWorker::Request(CLiveSheet::Request request, bool drawAll) {
  quint64 generation;
  {
    const std::lock_guard lock(m_mutex);
    generation = m_generation.fetch_add(1) + 1;
    m_pending = std::move(request);
    m_pendingGeneration = generation;
    // A request that replaces one to be drawn whole is drawn whole too.
    m_pendingDrawAll = m_pendingDrawAll || drawAll;
  }
  m_wake.notify_all();
  return generation;
}

void CSheetWorker::GiveBack(std::unique_ptr<plat::Bitmap> image, std::unique_ptr<plat::Bitmap> ideals) {
  const std::lock_guard lock(m_mutex);
  if (image) m_spareImage = std::move(image);
  if (ideals) m_spareIdeals = std::move(ideals);
}

void CSheetWorker::Run() {
  LowerThisThreadsPriority();
  // Kept from request to request: cells whose settings stay are not drawn
  // again.
  CLiveSheet live;
  for (;;) {
    CLiveSheet::Request request;
    quint64 generation;
    bool drawAll;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || m_pending; });
      if (m_stop) return;
      request = std::move(*m_pending);
      m_pending.reset();
      generation = m_pendingGeneration;
      drawAll = std::exchange(m_pendingDrawAll, false);
    }
    if (drawAll) live.Forget();
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    const auto stale = [&] { return m_generation.load() != generation; };
    const CLiveSheet::Result result = live.Render(request, stale, [&](int done, int total) {
      if (done == total || stale()) return;  // the finished sheet goes below
      // A new grid at once, then the cells as they come.
      if (done == 0 ? live.Fresh() : clock.elapsed() - sent >= kUpdateMilliseconds) {
        Send(live, generation, CLiveSheet::Result::kDone, false, done, total);
        sent = clock.elapsed();
      }
    });
    if (result == CLiveSheet::Result::kCancelled || stale()) continue;
    const int total = static_cast<int>(live.Scores().size());
    Send(live, generation, result, true, total, total);
  }
}

void CSheetWorker::Send(const CLiveSheet& live, quint64 generation, CLiveSheet::Result result,
                        bool complete, int done, int total) {
  auto sheet = std::make_shared<Sheet>();
  sheet->generation = generation;
  std::unique_ptr<plat::Bitmap> spareImage, spareIdeals;
  {
    const std::lock_guard lock(m_mutex);
    spareImage = std::move(m_spareImage);
    spareIdeals = std::move(m_spareIdeals);
  }
  sheet->image = live.CopySheet(std::move(spareImage));
  sheet->content = live.Content();
  sheet->layout = live.Layout();
  sheet->scores = live.Scores();
  for (std::size_t i = 0; i < sheet->scores.size(); ++i) sheet->drawn.push_back(live.Drawn(i));
  sheet->result = result;
  sheet->complete = complete;
  sheet->done = done;
  sheet->total = total;
  sheet->ideals = live.CopyIdeals(std::move(spareIdeals));
  sheet->cells = live.Cells();
  // Dropped on arrival when a newer request came meanwhile.
  QMetaObject::invokeMethod(
      this,
      [this, sheet] {
        if (sheet->generation == m_generation.load()) emit sheetReady(sheet);
      },
      Qt::QueuedConnection);
}
