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
    if (!sheet_) return Result::kNoImage;
    keys_.assign(cells, std::nullopt);
    scores_.assign(cells, CoverageScore{});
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
      if (keys_[i] != key) {
        scores_[i] = RenderSheetCell(content_, layout_, r, c, apply, *sheet_).score;
        keys_[i] = std::move(key);
        ++drawn_;
      }
      ++done;
      if (progress) progress(done, total);
    }
  }
  return Result::kDone;
}

std::unique_ptr<plat::Bitmap> CLiveSheet::CopySheet() const {
  if (!sheet_) return nullptr;
  auto copy = plat::Bitmap::Create(sheet_->width(), sheet_->height());
  if (copy)
    std::memcpy(copy->bits(), sheet_->bits(),
                static_cast<std::size_t>(sheet_->stride()) * static_cast<std::size_t>(sheet_->height()));
  return copy;
}

void CLiveSheet::Forget() {
  sheet_.reset();
  keys_.clear();
  scores_.clear();
}
