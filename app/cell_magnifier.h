// The comparison view's strip of magnifiers: the same spot of every cell
// of one size magnified side by side, so that a stem can be compared in
// every mode. The first pane shows the ideal of the cell under the mouse,
// the others each row's cell as the view shows it (its rendering or its
// difference); under each, its name and the colour and coverage of the
// pixel at the spot (framed in the middle of the pane).
#pragma once

#include <QString>
#include <QTransform>
#include <QWidget>
#include <optional>
#include <vector>

#include "controls/window_widget.h"
#include "render/sheet_view.h"

class QLabel;
class QHBoxLayout;

// One pane: a magnified picture, the pixel at the spot framed, outlines
// over it when given.
class CMagnifierPane : public CWindowWidget {
  Q_OBJECT

 public:
  explicit CMagnifierPane(QWidget* parent);
  ~CMagnifierPane() override { Detach(); }

  // `picture` magnified `zoom` times with pixel (x, y) in the middle; null
  // clears the pane.
  void Show(const plat::Bitmap* picture, int x, int y, int zoom, std::vector<PlacedOutline> outlines);
  plat::Window& Surface() { return m_surface; }
  // The spot's pixel's square in the surface.
  plat::RECT Spot() const { return m_spot; }
  QString AccessibleDescription() const override { return m_description; }
  void SetDescription(const QString& text) { m_description = text; }

 protected:
  void SizeWindow(QSize deviceSize) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  plat::Window m_surface;
  plat::RECT m_spot;
  std::vector<PlacedOutline> m_outlines;
  QTransform m_fromPicture;
  QString m_description;
};

class CCellMagnifier : public QWidget {
  Q_OBJECT

 public:
  explicit CCellMagnifier(QWidget* parent);

  // What the panes show from: the sheet as the view has it, its cells'
  // outlines, the colours the cells were drawn in (pixels 0x00RRGGBB), the
  // view's picture and zoom (the panes magnify 8 times, or as the view when
  // it magnifies more) and whether outlines are drawn.
  struct Source {
    SheetPictures pictures;
    const ContactSheetContent* content = nullptr;
    const std::vector<SheetCell>* cells = nullptr;
    plat::Pixel back = 0xFFFFFF, text = 0;
    SheetView view;
    bool outlines = false;
  };
  // Shows the spot; none: the panes are cleared.
  void Show(const Source& source, std::optional<SheetSpot> spot);
  std::optional<SheetSpot> Spot() const { return m_spot; }

  // The panes, the ideal's first, and their words.
  int Panes() const { return static_cast<int>(m_panes.size()); }
  CMagnifierPane* Pane(int i) const { return m_panes[static_cast<std::size_t>(i)]; }
  QString Name(int i) const;
  QString Value(int i) const;
  // The magnification of the panes last shown.
  int Zoom() const { return m_zoom; }

  // The side of a pane in logical pixels.
  static constexpr int kPaneSide = 84;

 private:
  void MakePanes(int count);

  QHBoxLayout* m_row = nullptr;
  QLabel* m_hint = nullptr;
  std::vector<CMagnifierPane*> m_panes;
  std::vector<QLabel*> m_names, m_values;
  std::vector<QWidget*> m_columns;
  std::optional<SheetSpot> m_spot;
  int m_zoom = 8;
};

// The words under a pane: "#1A2B3C 37%" (the colour, and its coverage from
// the background to the text colour in per cent, rounded half up).
QString PixelWords(plat::Pixel pixel, plat::Pixel back, plat::Pixel text);
