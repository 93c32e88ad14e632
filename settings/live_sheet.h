// A contact sheet that follows changing settings. Each request renders again
// only the cells whose own settings changed (SheetCellKey) since they were
// drawn into a sheet of the same layout, or into one whose cell of the same
// row and size had the same size (a size added to the list keeps the other
// columns' cells), and a request can be stopped between cells: what the
// sheet then holds is still known cell by cell. The cells are drawn on as
// many threads as there are cores (threads kept from request to request,
// each with its fonts and glyphs), each cell's ideal made once for the cells
// that share it (IdealValues: the plain text, the filters and, where they
// lay the text out alike, FreeType's modes of a size) and kept for the next
// request.
// Beside the sheet it keeps every cell's ideal image (in a bitmap of the
// sheet's layout), the ideal's outlines and, for a timed request, the
// times the cell took to draw. One thread uses an object at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/parallel_for.h"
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

  CLiveSheet();
  ~CLiveSheet();
  CLiveSheet(const CLiveSheet&) = delete;
  CLiveSheet& operator=(const CLiveSheet&) = delete;

  // `cancelled` is asked before each cell, in the cells' order (row by
  // row); `progress` is told the cells done and the cells in all: 0 before
  // the first, then after each cell drawn or kept. Cells are drawn on
  // several threads: both are called on any of them, one call at a time,
  // and while `progress` runs no cell goes into the sheet (what it reads of
  // this object stays as it is). Once `cancelled` says so, no cell is begun;
  // those begun are finished.
  Result Render(const Request& request, const std::function<bool()>& cancelled = {},
                const std::function<void(int done, int total)>& progress = {});

  // The sheet, null before the first or after one that could not be made.
  // While a request is drawn (in `progress`) the places of a new grid's
  // cells not drawn yet may hold anything: CopySheet shows them blank.
  const plat::Bitmap* Sheet() const { return sheet_.get(); }
  // A copy of it, made in the pixels of `storage` when it holds as many.
  std::unique_ptr<plat::Bitmap> CopySheet(std::unique_ptr<plat::Bitmap> storage = nullptr) const;
  // The cells' ideal images, where the sheet has the cells' displays (the
  // rest 0), and a copy of it.
  const plat::Bitmap* Ideals() const { return ideals_.get(); }
  std::unique_ptr<plat::Bitmap> CopyIdeals(std::unique_ptr<plat::Bitmap> storage = nullptr) const;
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
  // sheet are not until the request that began it reaches them (or kept
  // them from the sheet before).
  bool Drawn(std::size_t cell) const { return cell < keys_.size() && keys_[cell].has_value(); }
  // The cells the last request drew; the others were kept as they were.
  int CellsDrawn() const { return drawn_; }
  // Whether the last request began a new sheet (a new grid: every cell to
  // draw but those kept from the sheet before).
  bool Fresh() const { return fresh_; }
  // Forgets every cell, so that the next request draws all of them.
  void Forget();

 private:
  // Begins the sheet of content_ and layout_, with the cells of the sheet
  // `before` (its content, layout and cells) that fit it unchanged.
  struct Kept;
  Result Begin(Kept& before);
  std::shared_ptr<const IdealText> IdealFromSheet(std::size_t cell) const;

  ContactSheetContent content_;
  ContactSheetLayout layout_;
  int dpi_ = 0;
  std::unique_ptr<plat::Bitmap> sheet_;
  std::unique_ptr<plat::Bitmap> ideals_;
  std::vector<std::optional<COptionItem>> keys_;  // per cell: the settings it shows
  // Per cell: the ideal values (IdealValues) of the ideal its place in
  // ideals_ holds, if any.
  std::vector<std::optional<DisplayValues>> idealKeys_;
  std::vector<CoverageScore> scores_;
  std::vector<SheetCell> cells_;
  // Per cell: its place in a new grid's sheet holds nothing yet, while a
  // request is drawn (CopySheet and the end of a request show it blank).
  std::vector<bool> blank_;
  // The pixels of the sheet and ideals replaced last, for the next new grid
  // to be made in instead of new memory.
  std::unique_ptr<plat::Bitmap> spareSheet_, spareIdeals_;
  int drawn_ = 0;
  bool fresh_ = false;
  std::unique_ptr<plat::ParallelCrew> crew_;  // made at the first request
};
