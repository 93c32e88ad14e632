/*
 * Records black and white fills in drawing order, then replays them to count the ink pixels in
 * square blocks. Fills go into the object's own recording, while Add brings in shared ones with a
 * sideways shift; items_ lists the operations of both in paint order, so later white erases
 * earlier ink. CountRow paints one pixel row at a time as bits, which counts overlapping strokes
 * once. It reuses member buffers, so calls on one object must not overlap.
 */
#include "strokefont/stroke_coverage.h"

#include <algorithm>

#include "platform/bit_row.h"

std::size_t CStrokeCoverage::Recording::Bytes() const {
  return sizeof(*this) + ops.size() * sizeof(Op) + rowRuns.size() * sizeof(std::uint32_t) +
         runs.size() * sizeof(std::int32_t);
}

// A negative size becomes 0, for which CountRow leaves all counts at zero.
CStrokeCoverage::CStrokeCoverage(std::int64_t width, std::int64_t height)
    : width_(std::max<std::int64_t>(width, 0)),
      height_(std::max<std::int64_t>(height, 0)),
      own_(std::make_shared<Recording>()) {}

void CStrokeCoverage::FillRect(const plat::RECT& rect, plat::Pixel colour) {
  if (rect.IsEmpty()) return;
  const bool ink = colour == 0;
  // A pen one pixel wide arrives pixel by pixel: a pixel right of the last
  // one on the same row, of the same colour, widens it.
  if (!items_.empty() && items_.back().recording == own_.get()) {
    // The last item and the last operation are the same fill here, as both lists grow together.
    // After an Add the last item belongs to another recording, and widening an older fill would
    // paint it beneath the added ones.
    Recording::Op& last = own_->ops.back();
    // A rowStart of ~0u marks a plain rectangle without runs. Columns 10 to 11 followed by 11 to
    // 12 become 10 to 12, right edges being exclusive.
    if (last.rowStart == ~0u && last.ink == ink && last.top == rect.top &&
        last.bottom == rect.bottom && last.right == rect.left) {
      last.right = rect.right;
      return;
    }
  }
  own_->ops.push_back(Recording::Op{rect.top, rect.bottom, rect.left, rect.right, ink, ~0u});
  // Items refer to operations by index, because ops may move in memory as it grows.
  items_.push_back(Item{own_.get(), static_cast<std::uint32_t>(own_->ops.size() - 1), 0});
}

void CStrokeCoverage::FillMask(const plat::StrokeMask& mask, plat::Pixel colour) {
  const plat::RECT& r = mask.rect;
  if (r.IsEmpty()) return;
  Recording& rec = *own_;
  const std::uint32_t first = static_cast<std::uint32_t>(rec.rowRuns.size());
  for (int row = 0; row < r.Height(); ++row) {
    rec.rowRuns.push_back(static_cast<std::uint32_t>(rec.runs.size()));
    plat::AppendRowRuns(mask.bits.data() + static_cast<std::size_t>(row) * mask.pitch, r.Width(), r.left,
                        rec.runs);
  }
  // One closing entry, so that row r's runs lie between rowRuns[r] and rowRuns[r + 1] for the last
  // row too. Rows with one, no and two runs add 0, 2, 2, 6 to an empty recording, a run being two
  // numbers.
  rec.rowRuns.push_back(static_cast<std::uint32_t>(rec.runs.size()));
  rec.ops.push_back(Recording::Op{r.top, r.bottom, r.left, r.right, colour == 0, first});
  items_.push_back(Item{own_.get(), static_cast<std::uint32_t>(rec.ops.size() - 1), 0});
}

void CStrokeCoverage::Add(std::shared_ptr<const Recording> recording, int dx) {
  if (!recording) return;
  for (std::uint32_t i = 0; i < recording->ops.size(); ++i) items_.push_back(Item{recording.get(), i, dx});
  // Items hold bare pointers; this shared pointer keeps the recording alive for them.
  added_.push_back(std::move(recording));
}

std::shared_ptr<const CStrokeCoverage::Recording> CStrokeCoverage::TakeRecording() {
  std::shared_ptr<const Recording> taken = std::move(own_);
  own_ = std::make_shared<Recording>();
  // The taken recording now belongs to the caller, so items pointing into it must go. Those from
  // Add stay. To count its fills here again, pass it to Add.
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const Item& i) { return i.recording == taken.get(); }),
               items_.end());
  return taken;
}

void CStrokeCoverage::CountRow(std::int64_t row, std::int64_t firstColumn, int factor,
                               std::vector<std::uint32_t>& counts) {
  std::fill(counts.begin(), counts.end(), 0u);
  if (counts.empty() || row < 0 || firstColumn < 0 || factor < 1) return;
  const std::int64_t f = factor;
  // With factor 4, firstColumn 2 and three counts, the window is pixel columns 8 to 19; row 1
  // covers pixel rows 4 to 7. Blocks cut by the image edge count just the pixels inside.
  const std::int64_t x0 = firstColumn * f;
  const std::int64_t x1 =
      std::min<std::int64_t>((firstColumn + static_cast<std::int64_t>(counts.size())) * f, width_);
  const std::int64_t y0 = row * f;
  const std::int64_t y1 = std::min<std::int64_t>(y0 + f, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const std::int64_t span = x1 - x0;
  rowBits_.resize(static_cast<std::size_t>((span + 63) / 64));

  // The operations that reach this row of blocks, still in drawing order.
  active_.clear();
  for (const Item& item : items_) {
    const Recording::Op& op = item.recording->ops[item.op];
    if (op.top < y1 && op.bottom > y0 && std::int64_t{op.left} + item.dx < x1 &&
        std::int64_t{op.right} + item.dx > x0)
      active_.push_back(&item);
  }
  bool anyInk = false;
  for (const Item* item : active_) anyInk |= item->recording->ops[item->op].ink;
  // White alone leaves the paper blank, and the counts are already zero.
  if (!anyInk) return;

  for (std::int64_t y = y0; y < y1; ++y) {
    std::fill(rowBits_.begin(), rowBits_.end(), 0);
    bool any = false;
    for (const Item* item : active_) {
      const Recording& rec = *item->recording;
      const Recording::Op& op = rec.ops[item->op];
      if (y < op.top || y >= op.bottom) continue;
      // any tells whether ink has been painted in this row so far; white before that has nothing
      // to erase.
      if (!op.ink && !any) continue;  // white on white
      const std::int64_t dx = item->dx;
      if (op.rowStart == ~0u) {
        // Columns become relative to x0. The filter above has ensured that the rectangle overlaps
        // the window, so the range is not empty.
        plat::SetBitRange(rowBits_.data(), std::max<std::int64_t>(op.left + dx, x0) - x0,
                          std::min<std::int64_t>(op.right + dx, x1) - x0, op.ink);
        any |= op.ink;
        continue;
      }
      const std::size_t r = op.rowStart + static_cast<std::size_t>(y - op.top);
      for (std::uint32_t k = rec.rowRuns[r]; k < rec.rowRuns[r + 1]; k += 2) {
        const std::int64_t a = std::max<std::int64_t>(rec.runs[k] + dx, x0) - x0;
        const std::int64_t b = std::min<std::int64_t>(rec.runs[k + 1] + dx, x1) - x0;
        // A mask can reach the window while some of its runs lie outside it.
        if (a >= b) continue;
        plat::SetBitRange(rowBits_.data(), a, b, op.ink);
        any |= op.ink;
      }
    }
    if (any) plat::AddBlockCounts(rowBits_.data(), span, f, counts.data(), counts.size());
  }
}
