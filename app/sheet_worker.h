// Draws the comparison view's contact sheet on a thread of its own, so that
// the dialog stays as quick as it is while a sheet is drawn. The newest
// request wins: one still being drawn when a newer one comes is stopped
// between cells, and only sheets of the newest request come back.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "settings/live_sheet.h"

class QThread;

class CSheetWorker : public QObject {
  Q_OBJECT

 public:
  // What comes back: the sheet as far as it is drawn, with its layout and
  // the cells' scores.
  struct Sheet {
    quint64 generation = 0;          // of the request it shows
    std::unique_ptr<plat::Bitmap> image;  // null when the sheet cannot be made
    ContactSheetContent content;
    ContactSheetLayout layout;
    std::vector<CoverageScore> scores;  // row by row
    std::vector<bool> drawn;            // row by row: the cell is drawn
    CLiveSheet::Result result = CLiveSheet::Result::kDone;
    bool complete = false;  // every cell shows the request
    int done = 0, total = 0;  // cells done so far, and in all
    std::unique_ptr<plat::Bitmap> ideals;  // the cells' ideal images (CLiveSheet::Ideals)
    std::vector<SheetCell> cells;          // row by row: outlines and times (CLiveSheet::Cells)
  };

  explicit CSheetWorker(QObject* parent = nullptr);
  ~CSheetWorker() override;

  // Asks for the sheet of these settings; returns the request's generation.
  // With `drawAll` every cell is drawn again, also those whose settings
  // are unchanged (the fonts were read again).
  quint64 Request(CLiveSheet::Request request, bool drawAll = false);
  // The newest request's generation (0 before the first).
  quint64 Generation() const { return m_generation.load(); }
  // Takes back a sheet's image and ideals once they are no longer shown:
  // the next sheets sent are copied into their pixels instead of new memory.
  void GiveBack(std::unique_ptr<plat::Bitmap> image, std::unique_ptr<plat::Bitmap> ideals);

 signals:
  // A sheet of the newest request: its first look (the grid, before any
  // cell is done), then every quarter of a second while cells are drawn,
  // then the finished sheet.
  void sheetReady(std::shared_ptr<CSheetWorker::Sheet> sheet);

 private:
  void Run();
  void Send(const CLiveSheet& live, quint64 generation, CLiveSheet::Result result, bool complete,
            int done, int total);

  QThread* m_thread = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<CLiveSheet::Request> m_pending;  // guarded by m_mutex
  quint64 m_pendingGeneration = 0;               // guarded by m_mutex
  bool m_pendingDrawAll = false;                 // guarded by m_mutex
  bool m_stop = false;                           // guarded by m_mutex
  std::unique_ptr<plat::Bitmap> m_spareImage, m_spareIdeals;  // guarded by m_mutex
  std::atomic<quint64> m_generation{0};
};
