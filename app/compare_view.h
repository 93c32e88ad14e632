// The comparison view: a record's first line in every mode at several
// sizes, the contact sheet satin-render --sheet makes, kept up to date with
// the records it is given to follow (the main dialog's display's) while it
// is open. A click on a cell, or Enter on it, asks for the cell's mode,
// factor and size (cellChosen); the arrow keys move between the cells. Its
// context menu copies or saves the sheet.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/sheet_worker.h"
#include "controls/window_widget.h"
#include "settings/live_sheet.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class CPictureMenu;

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int m_row, m_column;
  bool m_pressed = false;
};

// The sheet, one image pixel to one device pixel, with a cell widget over
// each cell.
class CSheetWidget : public CWindowWidget {
  Q_OBJECT

 public:
  explicit CSheetWidget(QWidget* parent);
  ~CSheetWidget() override { Detach(); }

  // Shows a sheet and names its cells.
  void Show(const CSheetWorker::Sheet& sheet, std::unique_ptr<plat::Bitmap> image);
  const plat::Bitmap* Image() const { return m_window.backing(); }
  const ContactSheetContent& Content() const { return m_content; }
  const ContactSheetLayout& Layout() const { return m_layout; }
  // The cell widgets, row by row.
  const std::vector<CSheetCell*>& Cells() const { return m_cells; }
  CSheetCell* Cell(int row, int column) const;
  // The cell the focus is in or goes to.
  CSheetCell* Current() const { return Cell(m_currentRow, m_currentColumn); }
  // The sheet's title and its cells' count, for screen readers.
  QString AccessibleDescription() const override;

 signals:
  void chosen(int row, int column);

 protected:
  // The sheet keeps its own size: the widget is made as large as it.
  void SizeWindow(QSize deviceSize) override;

 private:
  void MakeCurrent(int row, int column, bool focus);

  plat::Window m_window;
  ContactSheetContent m_content;
  ContactSheetLayout m_layout;
  std::vector<CSheetCell*> m_cells;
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
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Asks for the sheet of the settings followed, when the view is shown and
  // they or the resolution changed since the last request, or every cell is
  // to be drawn again.
  void Request();
  void OnSizesEntered();
  void OnSheet(const std::shared_ptr<CSheetWorker::Sheet>& sheet);
  void OnChosen(int row, int column);
  // Fits the window to the sheet within the screen, beside the dialog the
  // first time.
  void Fit();

  QWidget* m_owner;
  COptionItem m_followed;  // the settings to draw
  CSheetWorker m_worker;
  CSheetWidget* m_sheet = nullptr;
  QScrollArea* m_scroll = nullptr;
  QLineEdit* m_sizesBox = nullptr;
  QLabel* m_status = nullptr;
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
};
