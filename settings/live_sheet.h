// A contact sheet that follows changing settings. Each request renders again
// only the cells whose own settings changed (SheetCellKey) since they were
// drawn into a sheet of the same layout, and a request can be stopped
// between cells: what the sheet then holds is still known cell by cell.
// Beside the sheet it keeps every cell's ideal image (in a bitmap of the
// sheet's layout), the ideal's outlines and, for a timed request, the
// times the cell took to draw. One thread uses an object at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "render/contact_sheet.h"
#include "settings/option_item.h"

class CLiveSheet {
 public:
  struct Request {
    COptionItem option;      // the settings; its caption's first line is drawn
    std::vector<int> sizes;  // points, one column each
    bool timed = false;      // each cell's drawing timed (drawn twice: first and warm)
    friend bool operator==(const Request&, const Request&) = default;
  };
  enum class Result {
    kDone,       // the sheet shows the request
    kCancelled,  // stopped between cells
    kTooLarge,   // the layout does not fit (ContactSheetLayout::Fits); no sheet
    kNoImage,    // the sheet's image could not be made; no sheet
  };

  // `cancelled` is asked before each cell; `progress` is told the cells
  // done and the cells in all: 0 before the first, then after each cell
  // drawn or kept.
  Result Render(const Request& request, const std::function<bool()>& cancelled = {},
                const std::function<void(int done, int total)>& progress = {});

  // The sheet, null before the first or after one that could not be made.
  const plat::Bitmap* Sheet() const { return sheet_.get(); }
  // A copy of it.
  std::unique_ptr<plat::Bitmap> CopySheet() const;
  // The cells' ideal images, where the sheet has the cells' displays (the
  // rest 0), and a copy of it.
  const plat::Bitmap* Ideals() const { return ideals_.get(); }
  std::unique_ptr<plat::Bitmap> CopyIdeals() const;
  // What the last request asked for and where everything goes, also when
  // it was too large.
  const ContactSheetContent& Content() const { return content_; }
  const ContactSheetLayout& Layout() const { return layout_; }
  // Each cell's score, row by row.
  const std::vector<CoverageScore>& Scores() const { return scores_; }
  // Each cell as last drawn, row by row: its score, its ideal's outlines
  // and its times (-1 while not timed).
  const std::vector<SheetCell>& Cells() const { return cells_; }
  // Whether a cell (row by row) is drawn in the sheet: the cells of a new
  // sheet are not until the request that began it reaches them.
  bool Drawn(std::size_t cell) const { return cell < keys_.size() && keys_[cell].has_value(); }
  // The cells the last request drew; the others were kept as they were.
  int CellsDrawn() const { return drawn_; }
  // Whether the last request began a new sheet (a new grid, every cell to
  // draw).
  bool Fresh() const { return fresh_; }
  // Forgets every cell, so that the next request draws all of them.
  void Forget();

 private:
  ContactSheetContent content_;
  ContactSheetLayout layout_;
  int dpi_ = 0;
  std::unique_ptr<plat::Bitmap> sheet_;
  std::unique_ptr<plat::Bitmap> ideals_;
  std::vector<std::optional<COptionItem>> keys_;  // per cell: the settings it shows
  std::vector<CoverageScore> scores_;
  std::vector<SheetCell> cells_;
  int drawn_ = 0;
  bool fresh_ = false;
};
