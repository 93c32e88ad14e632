#include "app/compare_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>
#include <utility>

#include "controls/accessible.h"
#include "controls/cp932_text.h"
#include "controls/picture_menu.h"
#include "platform/font.h"
#include "render/display_settings.h"
#include "settings/apply_option.h"

namespace {


// A cell to a screen reader: a button named for its mode, size and score.
class CSheetCellAccessible : public QAccessibleWidget {
 public:
  explicit CSheetCellAccessible(CSheetCell* cell) : QAccessibleWidget(cell, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<CSheetCell*>(widget())->Choose();
  }
};

QAccessibleInterface* CellFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("CSheetCell") && object && object->isWidgetType())
    return new CSheetCellAccessible(static_cast<CSheetCell*>(object));
  return nullptr;
}

// The cells' accessible interfaces: registered once, before the first cell.
void InstallCellAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(CellFactory);
    return true;
  }();
  (void)installed;
}

// A rectangle of device pixels in the logical pixels of a widget.
QRect Logical(const plat::RECT& r, qreal ratio) {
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
}

void CSheetCell::Choose() { emit chosen(m_row, m_column); }

void CSheetCell::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  // The focus: a frame inside the cell's edges, over the sheet.
  QPainter p(this);
  QPen pen(palette().color(QPalette::Highlight), 2);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void CSheetCell::keyPressEvent(QKeyEvent* event) {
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
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void CSheetCell::mousePressEvent(QMouseEvent* event) {
  m_pressed = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
  if (m_pressed) event->accept();
}

void CSheetCell::mouseReleaseEvent(QMouseEvent* event) {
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
  update();
}

void CSheetCell::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

CSheetWidget::CSheetWidget(QWidget* parent) : CWindowWidget(nullptr, parent) {
  Attach(&m_window);
  // At a fractional size in logical pixels the widget reaches a little
  // beyond the sheet: the scroll area shows there.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAccessibleName(tr("比較表示"));
}

CSheetCell* CSheetWidget::Cell(int row, int column) const {
  const int columns = static_cast<int>(m_content.sizes.size());
  if (row < 0 || column < 0 || column >= columns) return nullptr;
  const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                        static_cast<std::size_t>(column);
  return i < m_cells.size() ? m_cells[i] : nullptr;
}

QString CSheetWidget::AccessibleDescription() const { return FromCp932(m_content.title); }

void CSheetWidget::SizeWindow(QSize) {}

void CSheetWidget::Show(const CSheetWorker::Sheet& sheet, std::unique_ptr<plat::Bitmap> image) {
  const std::size_t rows = sheet.content.rows.size(), columns = sheet.content.sizes.size();
  const bool newGrid = !(sheet.layout == m_layout) || m_cells.size() != rows * columns || !image;
  m_content = sheet.content;
  m_layout = sheet.layout;
  const QSize device = image ? QSize(image->width(), image->height()) : QSize(0, 0);
  m_window.SetBacking(std::move(image));
  const qreal ratio = devicePixelRatio();
  setFixedSize(qCeil(device.width() / ratio - 1e-6), qCeil(device.height() / ratio - 1e-6));

  if (newGrid) {
    const bool hadFocus = Current() && Current()->hasFocus();
    for (CSheetCell* cell : m_cells) delete cell;
    m_cells.clear();
    if (m_window.backing()) {
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
          auto* cell = new CSheetCell(static_cast<int>(r), static_cast<int>(c), this);
          cell->setGeometry(Logical(m_layout.Cell(r, c), ratio));
          connect(cell, &CSheetCell::chosen, this, &CSheetWidget::chosen);
          connect(cell, &CSheetCell::focused, this, [this](int row, int column) { MakeCurrent(row, column, false); });
          connect(cell, &CSheetCell::moveBy, this, [this](int dr, int dc) {
            const int lastRow = static_cast<int>(m_content.rows.size()) - 1;
            const int lastColumn = static_cast<int>(m_content.sizes.size()) - 1;
            MakeCurrent(std::clamp(m_currentRow + dr, 0, lastRow), std::clamp(m_currentColumn + dc, 0, lastColumn), true);
          });
          cell->show();
          m_cells.push_back(cell);
        }
    }
    m_currentRow = std::clamp(m_currentRow, 0, std::max(0, static_cast<int>(rows) - 1));
    m_currentColumn = std::clamp(m_currentColumn, 0, std::max(0, static_cast<int>(columns) - 1));
    MakeCurrent(m_currentRow, m_currentColumn, hadFocus);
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
  }
  update();
}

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

  auto* sizesLabel = new QLabel(tr("サイズ(&S)"), this);
  m_sizesBox = new QLineEdit(SizesText(m_sizes), this);
  m_sizesBox->setToolTip(tr("6 から 72 までのポイント数をカンマで区切って (%1 個まで)。Enter で描画します。").arg(kMaxSheetSizes));
  m_sizesBox->setAccessibleName(SpokenName(sizesLabel->text()));
  sizesLabel->setBuddy(m_sizesBox);
  m_status = new QLabel(this);
  m_status->setTextFormat(Qt::PlainText);

  m_sheet = new CSheetWidget(this);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidget(m_sheet);
  m_scroll->setWidgetResizable(false);
  m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_scroll->setFocusPolicy(Qt::NoFocus);

  auto* bar = new QHBoxLayout;
  bar->addWidget(sizesLabel);
  bar->addWidget(m_sizesBox, 1);
  bar->addWidget(m_status, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(m_scroll, 1);
  setTabOrder(m_sizesBox, m_sheet);

  // The sheet's own context menu: copy and save.
  pictures->Add(m_sheet, QStringLiteral("satin-sheet.png"));
  m_sheet->setFocusPolicy(Qt::NoFocus);

  connect(m_sizesBox, &QLineEdit::returnPressed, this, &CCompareView::OnSizesEntered);
  connect(&m_worker, &CSheetWorker::sheetReady, this, &CCompareView::OnSheet);
  connect(m_sheet, &CSheetWidget::chosen, this, &CCompareView::OnChosen);
  // On another screen the sheet is drawn at that screen's resolution.
  connect(m_sheet, &CWindowWidget::resolutionChanged, this, [this] { Request(); });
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
  CLiveSheet::Request request{m_followed, m_sizes};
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
  m_sheet->Show(*sheet, std::move(sheet->image));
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

void CCompareView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sized by the user through the window system.
  if (event->spontaneous() && m_fittedSheet.isValid() && size() != m_fittedSize) m_userSized = true;
}

void CCompareView::Fit() {
  m_fittedSheet = m_sheet->size();
  QScreen* screen = m_owner->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect dialog = m_owner->frameGeometry();
  // What lies around the sheet: the size bar, the margins, the scroll
  // area's frame (without its scroll bars).
  const int scrollFrame = 2 * m_scroll->frameWidth();
  const QSize around = size() - m_scroll->size() + QSize(scrollFrame, scrollFrame);
  const QSize frame = frameGeometry().size() - size();
  const QSize whole = m_sheet->size() + around;
  // Beside the dialog, on the side with the room for it or with more room,
  // when that side is wide enough to be of use; else over it.
  constexpr int kLeastWidth = 320;
  const int right = room.right() - dialog.right() - frame.width();
  const int left = dialog.left() - room.left() - frame.width();
  enum class Side { kRight, kLeft, kOver } side = Side::kOver;
  int most = room.width() - frame.width();
  if (whole.width() <= right || (right >= left && right >= kLeastWidth)) {
    side = Side::kRight;
    most = right;
  } else if (whole.width() <= left || left >= kLeastWidth) {
    side = Side::kLeft;
    most = left;
  }
  const QSize limit(most, room.height() - frame.height());
  QSize want = whole.boundedTo(limit);
  // A scroll bar across takes room from the other way.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
  if (want.height() < whole.height()) want.rwidth() += bar;
  if (want.width() < whole.width()) want.rheight() += bar;
  want = want.boundedTo(limit);
  m_fittedSize = want;
  resize(want);
  if (m_placed) return;
  m_placed = true;
  const int width = want.width() + frame.width(), height = want.height() + frame.height();
  const int x = side == Side::kRight  ? dialog.right() + 1
                : side == Side::kLeft ? dialog.left() - width
                                      : room.right() + 1 - width;
  const int y = std::clamp(dialog.top(), room.top(), std::max(room.top(), room.bottom() + 1 - height));
  move(x, y);
}
