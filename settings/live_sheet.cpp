#include "settings/live_sheet.h"

#include <cstring>

#include "platform/font.h"
#include "settings/sheet_option.h"

CLiveSheet::Result CLiveSheet::Render(const Request& request,
                                      const std::function<bool()>& cancelled,
                                      const std::function<void(int, int)>& progress) {
  drawn_ = 0;
  fresh_ = false;
  ContactSheetContent content = SheetContent(request.option, request.sizes);
  ContactSheetLayout layout = LayoutContactSheet(content);
  const int dpi = plat::ScreenDpiY();
  // Cells are kept only in a sheet of the same grid, header and resolution.
  const bool same = sheet_ && layout == layout_ && content.title == content_.title && dpi == dpi_;
  content_ = std::move(content);
  layout_ = std::move(layout);
  dpi_ = dpi;
  const std::size_t cells = content_.rows.size() * content_.sizes.size();
  if (!same) {
    Forget();
    if (!layout_.Fits()) return Result::kTooLarge;
    sheet_ = StartContactSheet(content_, layout_);
    if (sheet_) ideals_ = plat::Bitmap::Create(sheet_->width(), sheet_->height());
    if (!sheet_ || !ideals_) {
      Forget();
      return Result::kNoImage;
    }
    keys_.assign(cells, std::nullopt);
    scores_.assign(cells, CoverageScore{});
    cells_.assign(cells, SheetCell{});
    fresh_ = true;
  }
  const ApplySheetCell apply = SheetCellApplier(request.option, content_.text);
  const int total = static_cast<int>(cells);
  int done = 0;
  if (progress) progress(done, total);
  for (std::size_t r = 0; r < content_.rows.size(); ++r) {
    for (std::size_t c = 0; c < content_.sizes.size(); ++c) {
      if (cancelled && cancelled()) return Result::kCancelled;
      const std::size_t i = r * content_.sizes.size() + c;
      COptionItem cell = SheetCellOption(request.option, content_.rows[r], content_.sizes[c]);
      cell.m_strCaption = content_.text;
      COptionItem key = SheetCellKey(cell);
      if (keys_[i] != key || (request.timed && cells_[i].firstMicros < 0)) {
        cells_[i] = RenderSheetCell(content_, layout_, r, c, apply, *sheet_,
                                    SheetCellOutput{ideals_.get(), request.timed});
        scores_[i] = cells_[i].score;
        keys_[i] = std::move(key);
        ++drawn_;
      }
      ++done;
      if (progress) progress(done, total);
    }
  }
  return Result::kDone;
}

namespace {

std::unique_ptr<plat::Bitmap> Copy(const plat::Bitmap* bitmap) {
  if (!bitmap) return nullptr;
  auto copy = plat::Bitmap::Create(bitmap->width(), bitmap->height());
  if (copy)
    std::memcpy(copy->bits(), bitmap->bits(),
                static_cast<std::size_t>(bitmap->stride()) * static_cast<std::size_t>(bitmap->height()));
  return copy;
}

}  // namespace

std::unique_ptr<plat::Bitmap> CLiveSheet::CopySheet() const { return Copy(sheet_.get()); }

std::unique_ptr<plat::Bitmap> CLiveSheet::CopyIdeals() const { return Copy(ideals_.get()); }

void CLiveSheet::Forget() {
  sheet_.reset();
  ideals_.reset();
  keys_.clear();
  scores_.clear();
  cells_.clear();
}
