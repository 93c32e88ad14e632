#include "app/compare_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QCursor>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>
#include <utility>

#include "app/cell_magnifier.h"
#include "controls/accessible.h"
#include "controls/cp932_text.h"
#include "controls/outline_painter.h"
#include "controls/picture_menu.h"
#include "controls/zoom_box.h"
#include "platform/font.h"
#include "render/display_settings.h"
#include "render/magnify.h"
#include "settings/apply_option.h"

namespace {


// A cell to a screen reader: a button named for its mode, size and score.
class CSheetCellAccessible : public QAccessibleWidget {
 public:
  explicit CSheetCellAccessible(CSheetCell* cell) : QAccessibleWidget(cell, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // The cast holds because CellFactory builds this interface for CSheetCell objects alone.
    if (action == pressAction()) static_cast<CSheetCell*>(widget())->Choose();
  }
};

// Qt offers the factory the class names of an object; returning null leaves the object to Qt's
// other factories.
QAccessibleInterface* CellFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("CSheetCell") && object && object->isWidgetType())
    return new CSheetCellAccessible(static_cast<CSheetCell*>(object));
  return nullptr;
}

// The cells' accessible interfaces: registered once, before the first cell.
void InstallCellAccessible() {
  // A function's static is initialised once, so the lambda installs the factory on the first call
  // and later cells skip it.
  static const bool installed = [] {
    QAccessible::installFactory(CellFactory);
    return true;
  }();
  (void)installed;
}

// A rectangle of device pixels in the logical pixels of a widget.
QRect Logical(const plat::RECT& r, qreal ratio) {
  // Rounds outwards so that a partly covered logical pixel belongs to the cell: at ratio 1.5,
  // device columns 10 to 20 become 6 to 14. QRect's two-point constructor takes the last pixel
  // inside, hence the end minus 1, here 13.
  const QPoint topLeft(qFloor(r.left / ratio), qFloor(r.top / ratio));
  const QPoint end(qCeil(r.right / ratio), qCeil(r.bottom / ratio));
  return QRect(topLeft, end - QPoint(1, 1));
}

QString SizesText(const std::vector<int>& sizes) {
  QStringList items;
  for (int points : sizes) items << QString::number(points);
  return items.join(QStringLiteral(", "));
}

}  // namespace

CSheetCell::CSheetCell(int row, int column, QWidget* parent)
    : QWidget(parent), m_row(row), m_column(column) {
  InstallCellAccessible();
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
}

void CSheetCell::mouseMoveEvent(QMouseEvent* event) {
  emit hovered(m_row, m_column, event->position());
  QWidget::mouseMoveEvent(event);
}

void CSheetCell::Choose() { emit chosen(m_row, m_column); }

void CSheetCell::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  // The focus: a frame inside the cell's edges, over the sheet.
  QPainter p(this);
  // A pen 2 wide is centred on its line, so the rectangle is inset by 1 to keep the whole stroke
  // inside the widget.
  QPen pen(palette().color(QPalette::Highlight), 2);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void CSheetCell::keyPressEvent(QKeyEvent* event) {
  // Keys of the numeric pad carry KeypadModifier and must still work; with Shift, Ctrl or Alt held
  // the key is not the cell's.
  if (event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left: emit moveBy(0, -1); break;
    case Qt::Key_Right: emit moveBy(0, 1); break;
    case Qt::Key_Up: emit moveBy(-1, 0); break;
    case Qt::Key_Down: emit moveBy(1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Choose(); break;
    default:
      // The base class ignores the event, so a key such as Escape can climb the parents to the
      // view.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void CSheetCell::mousePressEvent(QMouseEvent* event) {
  m_pressed = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
  // Must follow the base call, which ignores the event; a left press would otherwise travel on to
  // the parent.
  if (m_pressed) event->accept();
}

void CSheetCell::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a left press and a left release both on this cell, so dragging off before letting
  // go cancels it.
  const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (click) {
    event->accept();
    Choose();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void CSheetCell::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  emit focused(m_row, m_column);
  // From the keyboard: the spot magnified goes to the cell's text.
  if (event->reason() != Qt::MouseFocusReason) emit keyed(m_row, m_column);
  update();
}

void CSheetCell::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

CSheetWidget::CSheetWidget(QWidget* parent) : CWindowWidget(nullptr, parent) {
  // The base is built before m_window exists, so it starts with no window and gets it here. The
  // destructor detaches it before the member goes away.
  Attach(&m_window);
  // At a fractional size in logical pixels the widget reaches a little
  // beyond the sheet: the scroll area shows there.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAccessibleName(tr("比較表示"));
}

// The column needs its own check: with 3 columns, row 0 and column 3 would give index 3, the first
// cell of row 1. Returns null while there are no cells, so callers must test the result.
CSheetCell* CSheetWidget::Cell(int row, int column) const {
  const int columns = static_cast<int>(m_content.sizes.size());
  if (row < 0 || column < 0 || column >= columns) return nullptr;
  const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                        static_cast<std::size_t>(column);
  return i < m_cells.size() ? m_cells[i] : nullptr;
}

QString CSheetWidget::AccessibleDescription() const { return FromCp932(m_content.title); }

void CSheetWidget::SizeWindow(QSize) {}

bool CSheetWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched != this &&
      (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    QWheelEvent here(mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
    QCoreApplication::sendEvent(this, &here);
    if (here.isAccepted()) return true;
  }
  return CWindowWidget::eventFilter(watched, event);
}

SheetPictures CSheetWidget::Pictures() const {
  return SheetPictures{m_window.backing(), m_ideals.get(), &m_layout, &m_drawn};
}

std::pair<std::unique_ptr<plat::Bitmap>, std::unique_ptr<plat::Bitmap>> CSheetWidget::Show(
    const CSheetWorker::Sheet& sheet, std::unique_ptr<plat::Bitmap> image, std::unique_ptr<plat::Bitmap> ideals) {
  const std::size_t rows = sheet.content.rows.size(), columns = sheet.content.sizes.size();
  const bool newGrid = !(sheet.layout == m_layout) || m_cells.size() != rows * columns || !image;
  m_content = sheet.content;
  m_layout = sheet.layout;
  std::pair<std::unique_ptr<plat::Bitmap>, std::unique_ptr<plat::Bitmap>> before{
      m_window.ReplaceBacking(std::move(image)), std::exchange(m_ideals, std::move(ideals))};
  m_cellInfo = sheet.cells;
  m_drawn = sheet.drawn;
  if (m_view.referenceRow >= rows) m_view.referenceRow = 0;

  if (newGrid) {
    const bool hadFocus = Current() && Current()->hasFocus();
    for (CSheetCell* cell : m_cells) delete cell;
    m_cells.clear();
    if (m_window.backing()) {
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
          auto* cell = new CSheetCell(static_cast<int>(r), static_cast<int>(c), this);
          connect(cell, &CSheetCell::chosen, this, &CSheetWidget::chosen);
          connect(cell, &CSheetCell::focused, this, [this](int row, int column) { MakeCurrent(row, column, false); });
          connect(cell, &CSheetCell::moveBy, this, [this](int dr, int dc) {
            const int lastRow = static_cast<int>(m_content.rows.size()) - 1;
            const int lastColumn = static_cast<int>(m_content.sizes.size()) - 1;
            MakeCurrent(std::clamp(m_currentRow + dr, 0, lastRow), std::clamp(m_currentColumn + dc, 0, lastColumn), true);
          });
          // Ctrl and the wheel over a cell reach the sheet, as the zoom's.
          cell->installEventFilter(this);
          connect(cell, &CSheetCell::keyed, this, [this](int row, int column) {
            // The middle of the cell's scored box (its text), else of its display.
            const std::size_t i = static_cast<std::size_t>(row) * m_content.sizes.size() + static_cast<std::size_t>(column);
            const plat::RECT d = m_layout.Display(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
            plat::RECT box = i < m_cellInfo.size() ? m_cellInfo[i].score.box : plat::RECT{};
            if (box.IsEmpty()) box = plat::RECT{0, 0, d.Width(), d.Height()};
            emit spotHovered(SheetSpot{static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                                       (box.left + box.right) / 2, (box.top + box.bottom) / 2});
          });
          connect(cell, &CSheetCell::hovered, this, [this, cell](int, int, QPointF at) {
            if (const auto spot = SpotAt(QPointF(cell->pos()) + at)) emit spotHovered(*spot);
          });
          cell->show();
          m_cells.push_back(cell);
        }
    }
    Place();
    m_currentRow = std::clamp(m_currentRow, 0, std::max(0, static_cast<int>(rows) - 1));
    m_currentColumn = std::clamp(m_currentColumn, 0, std::max(0, static_cast<int>(columns) - 1));
    MakeCurrent(m_currentRow, m_currentColumn, hadFocus);
  } else {
    Place();
  }
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    CSheetCell* cell = m_cells[i];
    const SheetRow& row = m_content.rows[static_cast<std::size_t>(cell->Row())];
    const int points = m_content.sizes[static_cast<std::size_t>(cell->Column())];
    const QString title = QString::fromStdString(SheetLabelTitle(row, points)).simplified();
    const bool drawn = i < sheet.drawn.size() && sheet.drawn[i];
    const QString score = drawn ? QString::fromStdString(SheetLabelScore(sheet.scores[i])) : QString();
    const QString name = score.isEmpty() ? title : title + QStringLiteral(", ") + score;
    if (cell->accessibleName() != name) cell->setAccessibleName(name);
    // The em it is drawn at, for screen readers.
    QString more;
    if (drawn && i < m_cellInfo.size()) more = QString::fromStdString(SheetLabelEm(m_cellInfo[i].score));
    if (cell->accessibleDescription() != more) cell->setAccessibleDescription(more);
  }
  update();
  return before;
}

void CSheetWidget::Place() {
  m_shown = ZoomedLayout(m_layout, m_view.zoom);
  const qreal ratio = devicePixelRatio();
  const QSize device = m_window.backing() ? QSize(static_cast<int>(std::min<std::int64_t>(m_shown.width, QWIDGETSIZE_MAX)),
                                                  static_cast<int>(std::min<std::int64_t>(m_shown.height, QWIDGETSIZE_MAX)))
                                          : QSize(0, 0);
  setFixedSize(qCeil(device.width() / ratio - 1e-6), qCeil(device.height() / ratio - 1e-6));
  for (CSheetCell* cell : m_cells)
    cell->setGeometry(Logical(m_shown.Cell(static_cast<std::size_t>(cell->Row()), static_cast<std::size_t>(cell->Column())), ratio));
}

void CSheetWidget::SetView(const SheetView& view) {
  SheetView v = view;
  v.zoom = std::clamp(v.zoom, kMinZoom, kMaxZoom);
  if (v == m_view) return;
  const bool relayout = v.zoom != m_view.zoom;
  m_view = v;
  if (relayout) Place();
  update();
}

void CSheetWidget::SetOutlines(bool on) {
  if (on == m_outlines) return;
  m_outlines = on;
  update();
}

void CSheetWidget::SetTimes(bool on) {
  if (on == m_times) return;
  m_times = on;
  update();
}

std::unique_ptr<plat::Bitmap> CSheetWidget::Region(const plat::RECT& region, bool times) const {
  auto image = plat::Bitmap::Create(region.Width(), region.Height());
  if (!image || !m_window.backing()) return image;
  PresentSheet(Pictures(), m_view, region, *image);
  if (!times) return image;
  // The times on the labels' last lines, clear of the em.
  const std::size_t columns = m_content.sizes.size();
  for (std::size_t r = 0; r < m_content.rows.size(); ++r)
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t i = r * columns + c;
      if (i >= m_cellInfo.size() || i >= m_drawn.size() || !m_drawn[i]) continue;
      plat::RECT line = m_shown.LastLabelLine(r, c);
      if (line.Intersect(region).IsEmpty()) continue;
      line = plat::RECT{line.left - region.left, line.top - region.top, line.right - region.left, line.bottom - region.top};
      const SheetCell& cell = m_cellInfo[i];
      DrawSheetTimes(*image, line, SheetLabelEm(cell.score), SheetLabelTimes(cell.firstMicros, cell.warmMicros));
    }
  return image;
}

void CSheetWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (!m_window.backing()) {
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  const qreal ratio = devicePixelRatio();
  // The device pixels under the rectangle to repaint, within the sheet.
  const QRect r = event->rect();
  const plat::RECT region = plat::RECT{qFloor(r.left() * ratio), qFloor(r.top() * ratio), qCeil((r.right() + 1) * ratio),
                                       qCeil((r.bottom() + 1) * ratio)}
                                .Intersect(plat::RECT{0, 0, static_cast<int>(std::min<std::int64_t>(m_shown.width, INT_MAX)),
                                                      static_cast<int>(std::min<std::int64_t>(m_shown.height, INT_MAX))});
  if (region.IsEmpty()) return;
  const auto image = Region(region, m_times);
  if (!image) return;
  QImage shown(reinterpret_cast<const uchar*>(image->bits()), image->width(), image->height(), image->stride(),
               QImage::Format_RGB32);
  shown.setDevicePixelRatio(ratio);
  p.drawImage(QPointF(region.left / ratio, region.top / ratio), shown);
  if (!m_outlines) return;
  // The ideal glyphs' outlines over the displays in sight.
  const std::size_t columns = m_content.sizes.size();
  const int zoom = m_shown.zoom;
  for (std::size_t row = 0; row < m_content.rows.size(); ++row)
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t i = row * columns + c;
      if (i >= m_cellInfo.size() || m_cellInfo[i].outlines.empty()) continue;
      const plat::RECT d = m_shown.Display(row, c);
      if (d.Intersect(region).IsEmpty()) continue;
      p.save();
      p.setClipRect(QRectF(d.left / ratio, d.top / ratio, d.Width() / ratio, d.Height() / ratio));
      const QTransform toWidget = QTransform::fromScale(zoom / ratio, zoom / ratio) *
                                  QTransform::fromTranslate(d.left / ratio, d.top / ratio);
      PaintOutlines(p, m_cellInfo[i].outlines, toWidget);
      p.restore();
    }
}

QImage CSheetWidget::Picture() const {
  if (!m_window.backing()) return {};
  if (auto whole = PresentWholeSheet(Pictures(), m_view)) return PictureOf(*whole, devicePixelRatio());
  // Too large a sheet as a whole: the part in sight.
  const qreal ratio = devicePixelRatio();
  const QRect seen = visibleRegion().boundingRect();
  const plat::RECT region{qFloor(seen.left() * ratio), qFloor(seen.top() * ratio), qCeil((seen.right() + 1) * ratio),
                          qCeil((seen.bottom() + 1) * ratio)};
  if (region.IsEmpty()) return {};
  const auto part = Region(region, false);
  return part ? PictureOf(*part, ratio) : QImage();
}

std::optional<SheetSpot> CSheetWidget::SpotAt(QPointF at) const {
  const qreal ratio = devicePixelRatio();
  return ::SpotAt(m_shown, qFloor(at.x() * ratio), qFloor(at.y() * ratio));
}

QPointF CSheetWidget::Where(const SheetSpot& spot) const {
  const qreal ratio = devicePixelRatio();
  const plat::RECT d = m_shown.Display(spot.row, spot.column);
  const int zoom = m_shown.zoom;
  return QPointF((d.left + spot.x * zoom + zoom / 2.0) / ratio, (d.top + spot.y * zoom + zoom / 2.0) / ratio);
}

// Keeps one Tab stop in the grid by moving StrongFocus from the old cell to the new one. The old
// cell has to be looked up before the position is overwritten. With `focus` set, focusInEvent
// leads back here for the same position with false, which ends the recursion.
void CSheetWidget::MakeCurrent(int row, int column, bool focus) {
  if (CSheetCell* old = Current(); old && (old->Row() != row || old->Column() != column))
    old->setFocusPolicy(Qt::ClickFocus);
  m_currentRow = row;
  m_currentColumn = column;
  CSheetCell* cell = Current();
  if (!cell) return;
  // Tab comes to the grid at its current cell only.
  cell->setFocusPolicy(Qt::StrongFocus);
  if (focus) cell->setFocus(Qt::OtherFocusReason);
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
      // Scrolls only for a cell that holds the focus, so a rebuilt grid does not move the user's
      // scroll position.
      if (cell->hasFocus()) scroll->ensureWidgetVisible(cell, 0, 0);
      break;
    }
}

CCompareView::CCompareView(QWidget* owner, CPictureMenu* pictures)
    : QWidget(owner, Qt::Window), m_owner(owner), m_sizes(DefaultSheetSizes()) {
  setWindowTitle(tr("比較表示"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The owner's font, as its other views have it.
  setFont(owner->font());

  auto* zoomLabel = new QLabel(tr("拡大(&Z)"), this);
  m_zoomBox = new CZoomBox(this);
  m_zoomBox->setToolTip(tr("セルの表示の倍率。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。"));
  m_zoomBox->setAccessibleName(SpokenName(zoomLabel->text()));
  zoomLabel->setBuddy(m_zoomBox);
  auto* pictureLabel = new QLabel(tr("表示(&D)"), this);
  m_pictureBox = new QComboBox(this);
  m_pictureBox->addItems({tr("描画"), tr("理想との差"), tr("行との差")});
  m_pictureBox->setAccessibleName(SpokenName(pictureLabel->text()));
  pictureLabel->setBuddy(m_pictureBox);
  auto* rowLabel = new QLabel(tr("基準の行(&R)"), this);
  m_rowBox = new QComboBox(this);
  m_rowBox->setAccessibleName(SpokenName(rowLabel->text()));
  m_rowBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  rowLabel->setBuddy(m_rowBox);
  m_outlineBox = new QCheckBox(tr("輪郭(&O)"), this);
  m_outlineBox->setAccessibleName(SpokenName(m_outlineBox->text()));
  m_timesBox = new QCheckBox(tr("描画時間(&T)"), this);
  m_timesBox->setAccessibleName(SpokenName(m_timesBox->text()));
  m_timesBox->setToolTip(tr("各セルの描画にかかった時間: 初回 / 2 回目 (フォントとグリフを作った後)。"));
  m_timesBox->setChecked(true);
  // Made after the controls above, so that Tab goes from the sizes to the
  // grid (whose cells come last, as they are made).
  auto* sizesLabel = new QLabel(tr("サイズ(&S)"), this);
  m_sizesBox = new QLineEdit(SizesText(m_sizes), this);
  m_sizesBox->setToolTip(tr("6 から 72 までのポイント数をカンマで区切って (%1 個まで)。Enter で描画します。").arg(kMaxSheetSizes));
  m_sizesBox->setAccessibleName(SpokenName(sizesLabel->text()));
  sizesLabel->setBuddy(m_sizesBox);
  // Wide enough for the default sizes and a few more, whatever is typed
  // or said beside it.
  m_sizesBox->setMinimumWidth(m_sizesBox->fontMetrics().horizontalAdvance(QStringLiteral("9, 12, 16, 24, 36, 48, 72")) + 12);
  m_status = new QLabel(this);
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);

  m_legend = new QLabel(tr("赤: 濃すぎる　青: 薄すぎる"), this);
  m_legend->setTextFormat(Qt::PlainText);
  m_legend->hide();

  m_sheet = new CSheetWidget(this);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidget(m_sheet);
  m_scroll->setWidgetResizable(false);
  m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_scroll->setFocusPolicy(Qt::NoFocus);

  m_magnifier = new CCellMagnifier(this);
  auto* strip = new QScrollArea(this);
  strip->setWidget(m_magnifier);
  strip->setWidgetResizable(true);
  strip->setFocusPolicy(Qt::NoFocus);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A pane's height, its two lines and a scroll bar across.
  strip->setFixedHeight(CCellMagnifier::kPaneSide + 3 * fontMetrics().height() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, strip) + 8);

  // The controls in two rows that keep their sizes; the status below them
  // wraps.
  auto* bar = new QGridLayout;
  bar->addWidget(sizesLabel, 0, 0);
  bar->addWidget(m_sizesBox, 0, 1);
  bar->addWidget(zoomLabel, 0, 2);
  bar->addWidget(m_zoomBox, 0, 3);
  bar->addWidget(m_outlineBox, 0, 4);
  bar->addWidget(m_timesBox, 0, 5);
  bar->addWidget(pictureLabel, 1, 0);
  bar->addWidget(m_pictureBox, 1, 1);
  bar->addWidget(rowLabel, 1, 2);
  bar->addWidget(m_rowBox, 1, 3, 1, 2);
  bar->addWidget(m_legend, 1, 5);
  bar->setColumnStretch(6, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(m_status);
  layout->addWidget(m_scroll, 1);
  layout->addWidget(strip);
  setTabOrder(m_sizesBox, m_sheet);

  // The sheet's own context menu: copy and save.
  pictures->Add(m_sheet, QStringLiteral("satin-sheet.png"));
  m_sheet->setFocusPolicy(Qt::NoFocus);

  connect(m_sizesBox, &QLineEdit::returnPressed, this, &CCompareView::OnSizesEntered);
  connect(&m_worker, &CSheetWorker::sheetReady, this, &CCompareView::OnSheet);
  connect(m_sheet, &CSheetWidget::chosen, this, &CCompareView::OnChosen);
  connect(m_sheet, &CSheetWidget::spotHovered, this, [this](const SheetSpot& spot) { ShowSpot(spot); });
  // On another screen the sheet is drawn at that screen's resolution.
  connect(m_sheet, &CWindowWidget::resolutionChanged, this, [this] { Request(); });
  m_zoomBox->StepFrom(this, {m_sheet});
  connect(m_zoomBox, &QSpinBox::valueChanged, this, &CCompareView::ApplyView);
  connect(m_pictureBox, &QComboBox::currentIndexChanged, this, &CCompareView::ApplyView);
  connect(m_rowBox, &QComboBox::currentIndexChanged, this, &CCompareView::ApplyView);
  connect(m_outlineBox, &QCheckBox::toggled, this, &CCompareView::ApplyView);
  connect(m_timesBox, &QCheckBox::toggled, this, [this] {
    ApplyView();
    Request();
  });
  ApplyView();
  resize(640, 480);
}

CCompareView::~CCompareView() = default;

std::vector<int> CCompareView::ParseSizes(const QString& text) {
  std::vector<int> sizes;
  // Commas, the Japanese comma (U+3001) and blanks part the sizes.
  const QStringList items = text.split(QRegularExpression(QStringLiteral("[,\\x{3001}\\s]+")), Qt::SkipEmptyParts);
  for (const QString& item : items) {
    bool ok = false;
    const int points = item.toInt(&ok);
    if (!ok || points < 6 || points > 72 || static_cast<int>(sizes.size()) == kMaxSheetSizes) return {};
    sizes.push_back(points);
  }
  return sizes;
}

// A complete sheet of an older generation does not count, nor does a partial one of the newest.
bool CCompareView::IsUpToDate() const {
  return m_anyRequest && m_shownComplete && m_shownGeneration == m_worker.Generation();
}

void CCompareView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Request();
}

void CCompareView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CCompareView::Follow(const COptionItem& shown) {
  m_followed = shown;
  Request();
}

void CCompareView::DrawAgain() {
  m_drawAll = true;
  Request();
}

void CCompareView::Request() {
  // A closed view draws nothing; it looks again when it is shown.
  if (!isVisible()) return;
  // Timed while the times are shown: the cells show what they cost beside
  // their scores (each is drawn twice for it).
  CLiveSheet::Request request{m_followed, m_sizes, m_timesBox->isChecked()};
  // Only the first line is drawn.
  request.option.m_strCaption = WaterProofCaption(request.option.m_strCaption);
  const int dpi = plat::ScreenDpiY();
  if (!m_drawAll && m_anyRequest && request == m_requested && dpi == m_requestedDpi) return;
  m_requested = std::move(request);
  m_requestedDpi = dpi;
  m_anyRequest = true;
  m_worker.Request(m_requested, std::exchange(m_drawAll, false));
  m_status->setText(tr("描画中..."));
}

void CCompareView::OnSizesEntered() {
  const std::vector<int> sizes = ParseSizes(m_sizesBox->text());
  if (sizes.empty()) {
    m_status->setText(tr("サイズは 6 から 72 までの整数をカンマで区切って、%1 個まで入力してください。").arg(kMaxSheetSizes));
    return;
  }
  m_sizes = sizes;
  m_sizesBox->setText(SizesText(m_sizes));
  Request();
}

void CCompareView::OnSheet(const std::shared_ptr<CSheetWorker::Sheet>& sheet) {
  if (sheet->generation != m_worker.Generation()) return;  // a newer request is on its way
  auto [image, ideals] = m_sheet->Show(*sheet, std::move(sheet->image), std::move(sheet->ideals));
  m_worker.GiveBack(std::move(image), std::move(ideals));
  // The rows another row's cells are compared with.
  QStringList rows;
  for (const SheetRow& row : m_sheet->Content().rows) rows << QString::fromStdString(row.label);
  QStringList had;
  for (int i = 0; i < m_rowBox->count(); ++i) had << m_rowBox->itemText(i);
  if (rows != had) {
    const QString current = m_rowBox->currentText();
    const QSignalBlocker block(m_rowBox);
    m_rowBox->clear();
    m_rowBox->addItems(rows);
    const int found = m_rowBox->findText(current);
    // At first TYPE III 64x, the one nearest the ideal.
    const int best = m_rowBox->findText(QStringLiteral("TYPE III 64x"));
    m_rowBox->setCurrentIndex(found != -1 ? found : best != -1 ? best : 0);
  }
  ApplyView();
  m_shownGeneration = sheet->generation;
  m_shownComplete = sheet->complete;
  switch (sheet->result) {
    case CLiveSheet::Result::kTooLarge:
      m_status->setText(tr("表が大きすぎます (%1 x %2 ピクセル)。サイズを減らすか、1 行目を短くしてください。")
                            .arg(sheet->layout.width)
                            .arg(sheet->layout.height));
      break;
    case CLiveSheet::Result::kNoImage:
      m_status->setText(tr("表の画像を作れませんでした。"));
      break;
    default:
      m_status->setText(sheet->complete ? QString()
                                        : tr("描画中... %1 / %2").arg(sheet->done).arg(sheet->total));
      break;
  }
  // The window takes the sheet's size until the user sizes it.
  if (m_sheet->Image() && !m_userSized && m_sheet->size() != m_fittedSheet) Fit();
  if (sheet->complete) emit sheetShown();
}

void CCompareView::OnChosen(int row, int column) {
  const ContactSheetContent& content = m_sheet->Content();
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= content.rows.size() ||
      static_cast<std::size_t>(column) >= content.sizes.size())
    return;
  emit cellChosen(content.rows[static_cast<std::size_t>(row)], content.sizes[static_cast<std::size_t>(column)]);
  // The owner may take the focus (the main dialog gives its text box the
  // focus); the keyboard stays in the view, on the cell.
  activateWindow();
  if (CSheetCell* cell = m_sheet->Cell(row, column)) cell->setFocus(Qt::OtherFocusReason);
}

// The window system may report Fit's own resize back as spontaneous, so a size equal to
// m_fittedSize does not count as the user's. Before the first Fit m_fittedSheet is invalid and no
// size counts.
void CCompareView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sized by the user through the window system.
  if (event->spontaneous() && m_fittedSheet.isValid() && size() != m_fittedSize) m_userSized = true;
}

void CCompareView::ApplyView() {
  SheetView view;
  view.zoom = m_zoomBox->value();
  const int picture = m_pictureBox->currentIndex();
  view.picture = picture == 1   ? SheetPicture::kFromIdeal
                 : picture == 2 ? SheetPicture::kFromRow
                                : SheetPicture::kRendering;
  view.referenceRow = static_cast<std::size_t>(std::max(0, m_rowBox->currentIndex()));
  m_rowBox->setEnabled(picture == 2);
  m_legend->setVisible(picture != 0);
  // The sheet's point under the mouse (else in the middle of the view)
  // stays where it is in the window when the zoom changes.
  QWidget* viewport = m_scroll->viewport();
  QPoint anchor = viewport->mapFromGlobal(QCursor::pos());
  if (!viewport->rect().contains(anchor)) anchor = viewport->rect().center();
  const std::optional<SheetSpot> held = m_sheet->SpotAt(QPointF(m_sheet->mapFrom(viewport, anchor)));
  const bool zoomed = view.zoom != m_sheet->View().zoom;
  m_sheet->SetView(view);
  m_sheet->SetOutlines(m_outlineBox->isChecked());
  m_sheet->SetTimes(m_timesBox->isChecked());
  // Until the user sizes it, the window takes the magnified sheet's size
  // within the screen, as it takes a new sheet's.
  if (zoomed && !m_userSized && m_fittedSheet.isValid() && m_sheet->size() != m_fittedSheet) Fit();
  if (zoomed && held) {
    const QPointF now = m_sheet->Where(*held);
    m_scroll->horizontalScrollBar()->setValue(qRound(now.x() - anchor.x()));
    m_scroll->verticalScrollBar()->setValue(qRound(now.y() - anchor.y()));
  }
  ShowSpot(m_magnifier->Spot());
}

void CCompareView::ShowSpot(const std::optional<SheetSpot>& spot) {
  CCellMagnifier::Source source;
  source.pictures = m_sheet->Pictures();
  source.content = &m_sheet->Content();
  source.cells = &m_sheet->CellsDrawn();
  source.back = plat::SwapRedBlue(m_requested.option.m_clrBack) & 0xFFFFFF;
  source.text = plat::SwapRedBlue(m_requested.option.m_clrText) & 0xFFFFFF;
  source.view = m_sheet->View();
  source.outlines = m_outlineBox->isChecked();
  m_magnifier->Show(source, spot);
}

void CCompareView::Fit() {
  m_fittedSheet = m_sheet->size();
  QScreen* screen = m_owner->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect dialog = m_owner->frameGeometry();
  // What lies around the sheet: the controls, the strip, the margins, the
  // scroll area's frame (without its scroll bars).
  const int scrollFrame = 2 * m_scroll->frameWidth();
  const QSize around = size() - m_scroll->size() + QSize(scrollFrame, scrollFrame);
  const QSize frame = frameGeometry().size() - size();
  const QSize whole = m_sheet->size() + around;
  const QSize limit(room.width() - frame.width(), room.height() - frame.height());
  QSize want = whole.boundedTo(limit);
  // A scroll bar across takes room from the other way.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
  if (want.height() < whole.height()) want.rwidth() += bar;
  if (want.width() < whole.width()) want.rheight() += bar;
  // Room to look, where the screen has it; never less than the controls.
  constexpr QSize kLeast(800, 500);
  want = want.expandedTo(kLeast).expandedTo(minimumSizeHint()).boundedTo(limit);
  m_fittedSize = want;
  resize(want);
  // Placed again as its size changes, until the user moves it.
  if (m_userMoved) return;
  const int width = want.width() + frame.width(), height = want.height() + frame.height();
  // Beside the dialog where the room is: right of it, else left of it; else
  // (the first time) the dialog moves to the screen's left edge where both
  // then fit side by side; else the view lies over the dialog, at the
  // screen's right edge.
  int x = room.right() + 1 - width;
  if (width <= room.right() - dialog.right()) {
    x = dialog.right() + 1;
  } else if (width <= dialog.left() - room.left()) {
    x = dialog.left() - width;
  } else if (!m_placed && width + dialog.width() <= room.width()) {
    m_owner->move(room.left() + (m_owner->x() - dialog.left()), m_owner->y());
    x = room.left() + dialog.width();
  }
  m_placed = true;
  const int y = std::clamp(dialog.top(), room.top(), std::max(room.top(), room.bottom() + 1 - height));
  m_placedAt = QPoint(std::max(room.left(), x), y);
  move(m_placedAt);
}

void CCompareView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moved by the user through the window system.
  if (event->spontaneous() && m_placed && frameGeometry().topLeft() != m_placedAt && pos() != m_placedAt)
    m_userMoved = true;
}
