#include "app/cell_magnifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include "controls/outline_painter.h"
#include "render/magnify.h"

namespace {

// The panes magnify at least this much.
constexpr int kLeastZoom = 8;

}  // namespace

QString PixelWords(plat::Pixel pixel, plat::Pixel back, plat::Pixel text) {
  const int coverage = CoverageOf(pixel, back, text);
  return QStringLiteral("#%1 %2%").arg(pixel & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper().arg((coverage * 100 + 127) / 255);
}

CMagnifierPane::CMagnifierPane(QWidget* parent) : CWindowWidget(nullptr, parent) {
  Attach(&m_surface);
  setFixedSize(CCellMagnifier::kPaneSide, CCellMagnifier::kPaneSide);
}

void CMagnifierPane::SizeWindow(QSize deviceSize) {
  m_surface.SetClientSize(deviceSize.width(), deviceSize.height());
  plat::ClientDC dc(&m_surface);
  dc.FillSolidRect(m_surface.GetClientRect(), 0xFFFFFF);
}

void CMagnifierPane::Show(const plat::Bitmap* picture, int x, int y, int zoom,
                          std::vector<PlacedOutline> outlines) {
  const QSize device = DeviceSize();
  if (m_surface.GetClientRect().Width() != device.width() || m_surface.GetClientRect().Height() != device.height())
    SizeWindow(device);
  plat::Bitmap* surface = m_surface.backing();
  if (!surface) return;
  const plat::RECT all = m_surface.GetClientRect();
  m_outlines.clear();
  m_spot = plat::RECT{};
  if (!picture) {
    std::fill(surface->bits(), surface->bits() + surface->width() * surface->height(), 0xFFFFFFu);
  } else {
    Magnification m;
    m.zoom = zoom;
    m.originX = (all.Width() - zoom) / 2 - std::int64_t{x} * zoom;
    m.originY = (all.Height() - zoom) / 2 - std::int64_t{y} * zoom;
    m.from = picture->bounds();
    m.outside = 0xFFFFFF;
    Magnify(*picture, m, *surface, all);
    const int left = (all.Width() - zoom) / 2, top = (all.Height() - zoom) / 2;
    m_spot = plat::RECT{left, top, left + zoom, top + zoom};
    m_outlines = std::move(outlines);
    m_fromPicture = QTransform::fromScale(zoom, zoom) *
                    QTransform::fromTranslate(static_cast<qreal>(m.originX), static_cast<qreal>(m.originY));
  }
  m_surface.Invalidate(all);
}

void CMagnifierPane::paintEvent(QPaintEvent* event) {
  CWindowWidget::paintEvent(event);
  if (m_spot.IsEmpty()) return;
  QPainter p(this);
  const qreal ratio = devicePixelRatio();
  if (!m_outlines.empty()) PaintOutlines(p, m_outlines, m_fromPicture * QTransform::fromScale(1 / ratio, 1 / ratio));
  // The spot: a frame round its pixel, dark inside light.
  const QRectF spot(m_spot.left / ratio, m_spot.top / ratio, m_spot.Width() / ratio, m_spot.Height() / ratio);
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(spot.adjusted(-1.5, -1.5, 1.5, 1.5));
  p.setPen(QPen(QColor(255, 120, 0), 1));
  p.drawRect(spot.adjusted(-0.5, -0.5, 0.5, 0.5));
}

CCellMagnifier::CCellMagnifier(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_hint = new QLabel(tr("セルの上にマウスを置くと、同じ位置をすべてのモードで並べて拡大します。"), this);
  m_hint->setWordWrap(true);
  outer->addWidget(m_hint);
  m_row = new QHBoxLayout;
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->addStretch(1);
  outer->addLayout(m_row);
  setAccessibleName(tr("全モードの拡大"));
}

void CCellMagnifier::MakePanes(int count) {
  if (static_cast<int>(m_panes.size()) == count) return;
  for (QWidget* column : m_columns) delete column;
  m_columns.clear();
  m_panes.clear();
  m_names.clear();
  m_values.clear();
  for (int i = 0; i < count; ++i) {
    auto* column = new QWidget(this);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(1);
    auto* name = new QLabel(column);
    auto* pane = new CMagnifierPane(column);
    auto* value = new QLabel(column);
    for (QLabel* label : {name, value}) {
      label->setTextFormat(Qt::PlainText);
      label->setFixedWidth(kPaneSide + 12);
      label->setAlignment(Qt::AlignHCenter);
    }
    box->addWidget(name);
    box->addWidget(pane, 0, Qt::AlignHCenter);
    box->addWidget(value);
    m_row->insertWidget(i, column);
    m_columns.push_back(column);
    m_panes.push_back(pane);
    m_names.push_back(name);
    m_values.push_back(value);
  }
}

QString CCellMagnifier::Name(int i) const { return m_names[static_cast<std::size_t>(i)]->text(); }

QString CCellMagnifier::Value(int i) const { return m_values[static_cast<std::size_t>(i)]->text(); }

void CCellMagnifier::Show(const Source& source, std::optional<SheetSpot> spot) {
  const SheetPictures& p = source.pictures;
  const bool usable = spot && p.sheet && p.layout && source.content &&
                      spot->row < p.layout->rowTop.size() && spot->column < p.layout->columnWidth.size();
  if (!usable) spot.reset();
  m_spot = spot;
  const std::size_t rows = p.layout ? p.layout->rowTop.size() : 0;
  MakePanes(spot ? static_cast<int>(rows) + 1 : 0);
  m_hint->setVisible(!spot);
  if (!spot) return;
  m_zoom = std::max(kLeastZoom, std::min(source.view.zoom, kMaxZoom));
  const std::size_t column = spot->column;
  SheetView flat = source.view;
  flat.zoom = 1;
  auto outlinesOf = [&](std::size_t row) {
    const std::size_t i = row * p.layout->columnWidth.size() + column;
    return source.outlines && source.cells && i < source.cells->size() ? (*source.cells)[i].outlines
                                                                     : std::vector<PlacedOutline>{};
  };
  const plat::RECT place = p.layout->Display(spot->row, column);
  const bool inside = spot->x >= 0 && spot->y >= 0 && spot->x < place.Width() && spot->y < place.Height();
  // The ideal of the cell under the mouse.
  {
    std::unique_ptr<plat::Bitmap> ideal;
    if (p.ideals) {
      SheetPictures idealSheet = p;
      idealSheet.sheet = p.ideals;
      ideal = CellPicture(idealSheet, SheetView{}, spot->row, column);
    }
    // The ideal of the row under the mouse (each mode's is laid out with
    // its own font).
    m_names[0]->setText(tr("理想"));
    m_names[0]->setToolTip(QString::fromStdString(source.content->rows[spot->row].label));
    m_panes[0]->Show(ideal.get(), spot->x, spot->y, m_zoom, outlinesOf(spot->row));
    const QString words = ideal && inside ? PixelWords(ideal->row(spot->y)[spot->x], source.back, source.text) : QString();
    m_values[0]->setText(words);
    m_panes[0]->SetDescription(m_names[0]->text() + QStringLiteral(" (") + m_names[0]->toolTip() + QStringLiteral("): ") + words);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const int i = static_cast<int>(r) + 1;
    const auto picture = CellPicture(p, flat, r, column);
    m_names[static_cast<std::size_t>(i)]->setText(QString::fromStdString(source.content->rows[r].label));
    m_panes[static_cast<std::size_t>(i)]->Show(picture.get(), spot->x, spot->y, m_zoom, outlinesOf(r));
    // The colour as drawn, whatever the picture shows.
    const plat::RECT d = p.layout->Display(r, column);
    const QString words =
        inside ? PixelWords(p.sheet->row(d.top + spot->y)[d.left + spot->x], source.back, source.text) : QString();
    m_values[static_cast<std::size_t>(i)]->setText(words);
    m_panes[static_cast<std::size_t>(i)]->SetDescription(m_names[static_cast<std::size_t>(i)]->text() +
                                                         QStringLiteral(": ") + words);
  }
}
