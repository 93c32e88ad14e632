// The comparison view: a record's first line in every mode at several
// sizes, the contact sheet satin-render --sheet makes, kept up to date with
// the records it is given to follow (the main dialog's display's) while it
// is open. A click on a cell, or Enter on it, asks for the cell's mode,
// factor and size (cellChosen); the arrow keys move between the cells. Its
// context menu copies or saves the sheet as it is shown.
//
// The sheet can be magnified 1 to 16 times (its displays, not its labels),
// shown as each cell's difference from its ideal or from another row's cell
// of its size (heat maps: red where too dark, blue where too light), with
// the ideal glyphs' outlines over it, and with the time each cell took to
// draw on its label. Under it, the spot under the mouse is magnified for
// every cell of its size side by side (app/cell_magnifier.h).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/sheet_worker.h"
#include "controls/window_widget.h"
#include "render/sheet_view.h"
#include "settings/live_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class CCellMagnifier;
class CPictureMenu;
class CZoomBox;

// One cell of the sheet: a place to click, to give the focus to and to
// name for screen readers; the sheet below it shows through.
class CSheetCell : public QWidget {
  Q_OBJECT

 public:
  CSheetCell(int row, int column, QWidget* parent);
  int Row() const { return m_row; }
  int Column() const { return m_column; }
  // As a click or Enter: asks for the cell's settings in the dialog.
  void Choose();

 signals:
  void chosen(int row, int column);
  void focused(int row, int column);
  // An arrow key: where the focus goes, in rows and columns.
  void moveBy(int rows, int columns);
  // The mouse moved over the cell: where, in the cell's logical pixels.
  void hovered(int row, int column, QPointF at);
  // The focus came to the cell from the keyboard.
  void keyed(int row, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int m_row, m_column;
  bool m_pressed = false;
};

// The sheet as shown (render/sheet_view.h), one image pixel to one device
// pixel, with a cell widget over each cell. It draws only what it shows,
// whatever the magnification.
class CSheetWidget : public CWindowWidget {
  Q_OBJECT

 public:
  explicit CSheetWidget(QWidget* parent);
  ~CSheetWidget() override { Detach(); }

  // Shows a sheet and names its cells; gives back the image and ideals it
  // showed before.
  std::pair<std::unique_ptr<plat::Bitmap>, std::unique_ptr<plat::Bitmap>> Show(
      const CSheetWorker::Sheet& sheet, std::unique_ptr<plat::Bitmap> image, std::unique_ptr<plat::Bitmap> ideals = nullptr);
  // The sheet as drawn (zoom 1, its renderings), and its cells' ideals.
  const plat::Bitmap* Image() const { return m_window.backing(); }
  const plat::Bitmap* Ideals() const { return m_ideals.get(); }
  const ContactSheetContent& Content() const { return m_content; }
  // The sheet's layout as drawn, and as shown (magnified).
  const ContactSheetLayout& Layout() const { return m_layout; }
  const ContactSheetLayout& Shown() const { return m_shown; }
  // Each cell as drawn, row by row: scores, outlines, times.
  const std::vector<SheetCell>& CellsDrawn() const { return m_cellInfo; }
  // What the sheet is shown from.
  SheetPictures Pictures() const;
  // The cell widgets, row by row.
  const std::vector<CSheetCell*>& Cells() const { return m_cells; }
  CSheetCell* Cell(int row, int column) const;
  // The cell the focus is in or goes to.
  CSheetCell* Current() const { return Cell(m_currentRow, m_currentColumn); }
  // The sheet's title and its cells' count, for screen readers.
  QString AccessibleDescription() const override;

  // How the sheet is shown: magnified, as differences; with the outlines;
  // with the times on the labels.
  void SetView(const SheetView& view);
  const SheetView& View() const { return m_view; }
  void SetOutlines(bool on);
  void SetTimes(bool on);
  bool TimesShown() const { return m_times; }
  // What the view shows of the sheet, as Picture gives it: the whole
  // sheet as shown (without the times, which change from run to run),
  // or, when that is larger than a sheet may be, the part in sight.
  QImage Picture() const override;
  // The cell and its display's pixel under a point of the widget, if any.
  std::optional<SheetSpot> SpotAt(QPointF at) const;
  // Where a display's pixel is shown, in the widget's logical pixels.
  QPointF Where(const SheetSpot& spot) const;

 signals:
  void chosen(int row, int column);
  // The mouse is over a display's pixel, or the keyboard on a cell (the
  // middle of its text).
  void spotHovered(const SheetSpot& spot);

 protected:
  // The sheet keeps its own size: the widget is made as large as it is shown.
  void SizeWindow(QSize deviceSize) override;
  void paintEvent(QPaintEvent* event) override;
  // Ctrl and the wheel over a cell, passed on to the sheet.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeCurrent(int row, int column, bool focus);
  // The widget's size and the cells' places for the layout shown.
  void Place();
  // The region of the sheet as shown, into an image of its size.
  std::unique_ptr<plat::Bitmap> Region(const plat::RECT& region, bool times) const;

  plat::Window m_window;
  std::unique_ptr<plat::Bitmap> m_ideals;
  ContactSheetContent m_content;
  ContactSheetLayout m_layout, m_shown;
  std::vector<SheetCell> m_cellInfo;
  std::vector<bool> m_drawn;
  std::vector<CSheetCell*> m_cells;
  SheetView m_view;
  bool m_outlines = false;
  bool m_times = true;
  int m_currentRow = 0, m_currentColumn = 0;
};

class CCompareView : public QWidget {
  Q_OBJECT

 public:
  // A window of `owner`'s, with its font, opened beside it; the sheet's
  // context menu is `pictures`'. Nothing is drawn before the view is shown.
  CCompareView(QWidget* owner, CPictureMenu* pictures);
  ~CCompareView() override;

  // The settings to draw (their caption's first line): drawn at once while
  // the view is shown, else when it is shown next. Settings equal to those
  // drawn last, at the same resolution, draw nothing.
  void Follow(const COptionItem& shown);
  // Draws every cell again, also where the settings are the same: the
  // fonts they name were read again.
  void DrawAgain();

  CSheetWidget* Sheet() const { return m_sheet; }
  QLineEdit* SizesBox() const { return m_sizesBox; }
  QLabel* Status() const { return m_status; }
  QScrollArea* ScrollArea() const { return m_scroll; }
  CZoomBox* ZoomBox() const { return m_zoomBox; }
  // What the cells show: 描画 (the rendering), 理想との差 (the heat map
  // against the ideal), 行との差 (against the row chosen in RowBox).
  QComboBox* PictureBox() const { return m_pictureBox; }
  QComboBox* RowBox() const { return m_rowBox; }
  QCheckBox* OutlineBox() const { return m_outlineBox; }
  QCheckBox* TimesBox() const { return m_timesBox; }
  CCellMagnifier* Magnifier() const { return m_magnifier; }
  // The settings of the newest request, and whether the sheet shown is that
  // request's, finished.
  const CLiveSheet::Request& Requested() const { return m_requested; }
  bool IsUpToDate() const;
  // The sizes a text gives: whole points from 6 to 72 separated by commas
  // or spaces, at most kMaxSheetSizes; empty when the text gives none.
  static std::vector<int> ParseSizes(const QString& text);

 signals:
  // A finished sheet of the newest settings is shown.
  void sheetShown();
  // A cell was chosen (clicked, or Enter on it): its row's mode and its
  // size in points.
  void cellChosen(const SheetRow& row, int points);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Asks for the sheet of the settings followed, when the view is shown and
  // they or the resolution changed since the last request, or every cell is
  // to be drawn again.
  void Request();
  void OnSizesEntered();
  void OnSheet(const std::shared_ptr<CSheetWorker::Sheet>& sheet);
  void OnChosen(int row, int column);
  // The view's controls into the sheet; the spot under the mouse stays
  // where it was in the window when the zoom changes.
  void ApplyView();
  void ShowSpot(const std::optional<SheetSpot>& spot);
  // Fits the window to the sheet within the screen, beside the dialog the
  // first time (moving the dialog or over it when the room beside it is
  // too small).
  void Fit();

  QWidget* m_owner;
  COptionItem m_followed;  // the settings to draw
  CSheetWorker m_worker;
  CSheetWidget* m_sheet = nullptr;
  QScrollArea* m_scroll = nullptr;
  QLineEdit* m_sizesBox = nullptr;
  QLabel* m_status = nullptr;
  CZoomBox* m_zoomBox = nullptr;
  QComboBox* m_pictureBox = nullptr;
  QComboBox* m_rowBox = nullptr;
  QCheckBox* m_outlineBox = nullptr;
  QCheckBox* m_timesBox = nullptr;
  QLabel* m_legend = nullptr;
  CCellMagnifier* m_magnifier = nullptr;
  std::vector<int> m_sizes;
  CLiveSheet::Request m_requested;
  int m_requestedDpi = 0;
  bool m_anyRequest = false;
  bool m_drawAll = false;  // the next request draws every cell
  quint64 m_shownGeneration = 0;
  bool m_shownComplete = false;
  QSize m_fittedSheet;  // the sheet's size when the window was last fitted to it
  QSize m_fittedSize;
  bool m_userSized = false;
  bool m_placed = false;
  bool m_userMoved = false;
  QPoint m_placedAt;  // where the view was last placed
};
