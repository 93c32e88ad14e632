#include "settings/live_sheet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "platform/dc.h"
#include "platform/font.h"
#include "settings/apply_option.h"
#include "settings/sheet_option.h"

namespace {

// A copy of a bitmap, in the pixels of `storage` when it holds as many.
std::unique_ptr<plat::Bitmap> Copy(const plat::Bitmap* bitmap, std::unique_ptr<plat::Bitmap> storage = nullptr) {
  if (!bitmap) return nullptr;
  auto copy = plat::Bitmap::Reuse(std::move(storage), bitmap->width(), bitmap->height());
  if (copy)
    std::memcpy(copy->bits(), bitmap->bits(),
                static_cast<std::size_t>(bitmap->stride()) * static_cast<std::size_t>(bitmap->height()));
  return copy;
}

// Copies a rectangle of one bitmap into another, at `to`.
void CopyRect(const plat::Bitmap& from, const plat::RECT& rect, plat::Bitmap& into, int left, int top) {
  plat::MemoryDC src, dst;
  src.SelectBitmap(const_cast<plat::Bitmap*>(&from));
  dst.SelectBitmap(&into);
  dst.BitBlt(left, top, rect.Width(), rect.Height(), &src, rect.left, rect.top);
  src.SelectBitmap(nullptr);
  dst.SelectBitmap(nullptr);
}

bool SameSize(const plat::RECT& a, const plat::RECT& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// The ideals made while one request is drawn, one for each ideal value and
// display size, each made once by the first cell that needs it while the
// others that need it wait.
class IdealShelf {
 public:
  using Make = std::function<std::shared_ptr<const IdealText>()>;
  std::shared_ptr<const IdealText> Get(const DisplayValues& values, int width, int height, const Make& make) {
    Entry* entry = nullptr;
    {
      const std::lock_guard hold(lock_);
      for (const auto& e : entries_)
        if (e->width == width && e->height == height && e->values == values) entry = e.get();
      if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->values = values;
        entry->width = width;
        entry->height = height;
      }
    }
    // Made by one cell; a failure leaves it to the next.
    const std::lock_guard made(entry->making);
    if (!entry->ideal) entry->ideal = make();
    return entry->ideal;
  }

 private:
  struct Entry {
    DisplayValues values;
    int width = 0, height = 0;
    std::mutex making;
    std::shared_ptr<const IdealText> ideal;  // guarded by making
  };
  std::mutex lock_;
  std::vector<std::unique_ptr<Entry>> entries_;  // guarded by lock_
};

}  // namespace

// A sheet being replaced: what of it a new grid can keep.
struct CLiveSheet::Kept {
  ContactSheetContent content;
  ContactSheetLayout layout;
  std::unique_ptr<plat::Bitmap> sheet, ideals;
  std::vector<std::optional<COptionItem>> keys;
  std::vector<std::optional<DisplayValues>> idealKeys;
  std::vector<CoverageScore> scores;
  std::vector<SheetCell> cells;
};

CLiveSheet::CLiveSheet() = default;
CLiveSheet::~CLiveSheet() = default;

CLiveSheet::Result CLiveSheet::Begin(Kept& before) {
  // The cells' places are filled as they are drawn (or moved, or when they
  // are to be seen blank).
  sheet_ = StartContactSheet(content_, layout_, crew_.get(), false, std::move(spareSheet_));
  if (sheet_) {
    const bool reused = spareIdeals_ && spareIdeals_->capacity() >= std::int64_t{sheet_->width()} * sheet_->height();
    ideals_ = plat::Bitmap::Reuse(std::move(spareIdeals_), sheet_->width(), sheet_->height());
    if (ideals_ && reused) {
      // 0 everywhere, as a new bitmap comes, in bands of about a megabyte.
      const std::size_t count = static_cast<std::size_t>(ideals_->width()) * static_cast<std::size_t>(ideals_->height());
      const std::size_t band = std::size_t{1} << 18, bands = (count + band - 1) / band;
      crew_->For(bands, [&](std::size_t, std::size_t b) {
        std::memset(ideals_->bits() + b * band, 0, (std::min(count, (b + 1) * band) - b * band) * sizeof(plat::Pixel));
      });
    }
  }
  if (!sheet_ || !ideals_) {
    Forget();
    return Result::kNoImage;
  }
  const std::size_t columns = content_.sizes.size();
  const std::size_t cells = content_.rows.size() * columns;
  keys_.assign(cells, std::nullopt);
  idealKeys_.assign(cells, std::nullopt);
  scores_.assign(cells, CoverageScore{});
  cells_.assign(cells, SheetCell{});
  blank_.assign(cells, true);
  fresh_ = true;
  if (!before.sheet) return Result::kDone;
  // A cell of the same row and size, as large as it was, is what it was:
  // its pixels, its label and its ideal move to their new place.
  struct Move {
    std::size_t from, to;
    plat::RECT cell, display;  // in the sheet before
  };
  std::vector<Move> moves;
  const std::size_t oldColumns = before.content.sizes.size();
  for (std::size_t r = 0; r < content_.rows.size(); ++r) {
    const auto oldRow = std::find(before.content.rows.begin(), before.content.rows.end(), content_.rows[r]);
    if (oldRow == before.content.rows.end()) continue;
    const auto ro = static_cast<std::size_t>(oldRow - before.content.rows.begin());
    for (std::size_t c = 0; c < columns; ++c) {
      const auto oldSize = std::find(before.content.sizes.begin(), before.content.sizes.end(), content_.sizes[c]);
      if (oldSize == before.content.sizes.end()) continue;
      const auto co = static_cast<std::size_t>(oldSize - before.content.sizes.begin());
      const std::size_t j = ro * oldColumns + co, i = r * columns + c;
      if (j >= before.keys.size() || !before.keys[j]) continue;
      const plat::RECT from = before.layout.Cell(ro, co), fromDisplay = before.layout.Display(ro, co);
      if (!SameSize(from, layout_.Cell(r, c)) || !SameSize(fromDisplay, layout_.Display(r, c))) continue;
      moves.push_back(Move{j, i, from, fromDisplay});
    }
  }
  // Each to a place of its own: on the crew's threads at once.
  crew_->For(moves.size(), [&](std::size_t, std::size_t k) {
    const Move& m = moves[k];
    const plat::RECT to = layout_.Cell(m.to / columns, m.to % columns);
    const plat::RECT toDisplay = layout_.Display(m.to / columns, m.to % columns);
    CopyRect(*before.sheet, m.cell, *sheet_, to.left, to.top);
    if (before.idealKeys[m.from]) CopyRect(*before.ideals, m.display, *ideals_, toDisplay.left, toDisplay.top);
  });
  for (const Move& m : moves) {
    keys_[m.to] = std::move(before.keys[m.from]);
    idealKeys_[m.to] = std::move(before.idealKeys[m.from]);
    scores_[m.to] = before.scores[m.from];
    cells_[m.to] = std::move(before.cells[m.from]);
    cells_[m.to].row = m.to / columns;
    cells_[m.to].column = m.to % columns;
    blank_[m.to] = false;
  }
  return Result::kDone;
}

std::shared_ptr<const IdealText> CLiveSheet::IdealFromSheet(std::size_t cell) const {
  const std::size_t columns = content_.sizes.size();
  const plat::RECT place = layout_.Display(cell / columns, cell % columns);
  auto ideal = std::make_shared<IdealText>();
  ideal->image = plat::Bitmap::Create(place.Width(), place.Height());
  if (!ideal->image) return nullptr;
  CopyRect(*ideals_, place, *ideal->image, 0, 0);
  const SheetCell& drawn = cells_[cell];
  ideal->box = drawn.score.box;
  ideal->em = drawn.score.em;
  ideal->requestedEm = drawn.score.requestedEm;
  ideal->outlines = drawn.outlines;
  return ideal;
}

CLiveSheet::Result CLiveSheet::Render(const Request& request,
                                      const std::function<bool()>& cancelled,
                                      const std::function<void(int, int)>& progress) {
  drawn_ = 0;
  fresh_ = false;
  if (!crew_) crew_ = std::make_unique<plat::ParallelCrew>(plat::UsableCores());
  ContactSheetContent content = SheetContent(request.option, request.sizes);
  ContactSheetLayout layout = LayoutContactSheet(content);
  const int dpi = plat::ScreenDpiY();
  // Cells are kept only in a sheet of the same grid, header and resolution,
  // or moved from a sheet of the same resolution.
  const bool same = sheet_ && layout == layout_ && content.title == content_.title && dpi == dpi_;
  std::optional<Kept> before;
  if (!same && sheet_ && dpi == dpi_)
    before = Kept{std::move(content_), std::move(layout_), std::move(sheet_), std::move(ideals_), std::move(keys_),
                  std::move(idealKeys_), std::move(scores_), std::move(cells_)};
  content_ = std::move(content);
  layout_ = std::move(layout);
  dpi_ = dpi;
  const std::size_t columns = content_.sizes.size();
  const std::size_t cells = content_.rows.size() * columns;
  if (!same) {
    Forget();
    if (!layout_.Fits()) return Result::kTooLarge;
    Kept none;
    if (const Result begun = Begin(before ? *before : none); begun != Result::kDone) return begun;
  }

  // What each cell is to show, and which cells show it already.
  std::vector<COptionItem> want(cells);
  std::vector<DisplayValues> idealWant(cells);
  std::vector<bool> draw(cells);
  std::size_t toDraw = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    COptionItem cell = SheetCellOption(request.option, content_.rows[i / columns], content_.sizes[i % columns]);
    cell.m_strCaption = content_.text;
    want[i] = SheetCellKey(cell);
    idealWant[i] = IdealValues(DisplayValuesOf(cell));
    draw[i] = keys_[i] != want[i] || (request.timed && cells_[i].firstMicros < 0);
    toDraw += draw[i];
  }

  const ApplySheetCell apply = SheetCellApplier(request.option, content_.text);
  IdealShelf shelf;
  // A cell's ideal: one made for another cell with the same ideal values in
  // this request; else one the sheet holds, of a cell kept as it is (or of
  // the cell itself); else made from the cell's display.
  const auto idealOf = [&](std::size_t i) -> SheetIdealSource {
    return [&, i](CAAStatic& display, int width, int height) {
      return shelf.Get(idealWant[i], width, height, [&]() -> std::shared_ptr<const IdealText> {
        for (std::size_t j = 0; j < cells; ++j) {
          if ((draw[j] && j != i) || idealKeys_[j] != idealWant[i]) continue;
          const plat::RECT place = layout_.Display(j / columns, j % columns);
          if (place.Width() == width && place.Height() == height) return IdealFromSheet(j);
        }
        auto made = std::make_shared<IdealText>(IdealImage(display, width, height));
        made->coverage = CoverageMap{};
        return made;
      });
    };
  };

  // The cells go in their order to whichever thread is free. A cell drawn
  // goes into its own place in the sheet beside the others (under `pixels`,
  // shared), its records under `lock`; the progress is told under both,
  // `pixels` held alone.
  std::mutex lock;
  std::shared_mutex pixels;
  std::size_t next = 0;                  // guarded by lock
  bool stopped = false, failed = false;  // guarded by lock
  int done = 0;                          // guarded by lock
  const int total = static_cast<int>(cells);
  const auto report = [&] {
    if (!progress) return;
    const std::unique_lock alone(pixels);
    progress(done, total);
  };
  report();
  // The next cell to draw, after the cells to keep before it; none when
  // every cell is taken or the request is cancelled.
  const auto take = [&]() -> std::optional<std::size_t> {
    while (!stopped && !failed && next < cells) {
      if (cancelled && cancelled()) {
        stopped = true;
        break;
      }
      const std::size_t i = next++;
      if (draw[i]) return i;
      ++done;
      report();
    }
    return std::nullopt;
  };
  // Whatever happens, the places of the cells not drawn show blank.
  struct BlankAtEnd {
    CLiveSheet& live;
    ~BlankAtEnd() {
      if (live.sheet_ && std::find(live.blank_.begin(), live.blank_.end(), true) != live.blank_.end())
        BlankSheetCells(live.layout_, live.blank_, *live.sheet_);
      live.blank_.assign(live.blank_.size(), false);
    }
  } blankAtEnd{*this};
  crew_->For(std::clamp<std::size_t>(toDraw, 1, plat::UsableCores()), [&](std::size_t slot, std::size_t) {
    // The sheet before goes while the others draw; its pixels are kept for
    // the next new grid.
    if (slot == 0 && before) {
      spareSheet_ = std::move(before->sheet);
      spareIdeals_ = std::move(before->ideals);
      before.reset();
    }
    std::unique_lock hold(lock);
    try {
      for (std::optional<std::size_t> i; (i = take());) {
        hold.unlock();
        SheetCellDrawing drawing =
            DrawSheetCell(content_, layout_, *i / columns, *i % columns, apply, request.timed, idealOf(*i));
        {
          const std::shared_lock beside(pixels);
          PlaceSheetCell(content_, layout_, drawing, *sheet_, ideals_.get());
        }
        const bool idealPlaced = drawing.display && drawing.ideal && drawing.ideal->image;
        hold.lock();
        cells_[*i] = std::move(drawing.cell);
        scores_[*i] = cells_[*i].score;
        keys_[*i] = want[*i];
        blank_[*i] = false;
        idealKeys_[*i] = idealPlaced ? std::optional<DisplayValues>(idealWant[*i]) : std::nullopt;
        ++drawn_;
        ++done;
        report();
      }
    } catch (...) {
      if (!hold.owns_lock()) hold.lock();
      failed = true;
      throw;
    }
  });
  return stopped ? Result::kCancelled : Result::kDone;
}

std::unique_ptr<plat::Bitmap> CLiveSheet::CopySheet(std::unique_ptr<plat::Bitmap> storage) const {
  auto copy = Copy(sheet_.get(), std::move(storage));
  if (copy) BlankSheetCells(layout_, blank_, *copy);
  return copy;
}

std::unique_ptr<plat::Bitmap> CLiveSheet::CopyIdeals(std::unique_ptr<plat::Bitmap> storage) const {
  return Copy(ideals_.get(), std::move(storage));
}

void CLiveSheet::Forget() {
  // Their pixels are kept for the next sheet to be made in.
  if (sheet_) spareSheet_ = std::move(sheet_);
  if (ideals_) spareIdeals_ = std::move(ideals_);
  keys_.clear();
  idealKeys_.clear();
  scores_.clear();
  cells_.clear();
  blank_.clear();
}
