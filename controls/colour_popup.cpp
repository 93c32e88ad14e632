/*
 * Shows a palette of colour cells, eight to a row, with optional Automatic and More boxes, and
 * lets the user choose by mouse or keyboard. The constructor lays out the items, marks the one
 * that matches the starting colour and shows the window. Mouse moves and arrow keys go through
 * ChangeHotItem, which reports the candidate with WM_PICKER_SELCHANGE. Accepting, cancelling, a
 * close from outside and loss of activation all lead to End, which sends one final
 * WM_PICKER_SELENDOK or WM_PICKER_SELENDCANCEL and closes the window. Qt then deletes it.
 */
#include "controls/colour_popup.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QToolTip>
#include <array>

#include "controls/colour_convert.h"
#include "controls/edges.h"
#include "controls/no_qt_settings.h"

CColourPopupXP::CColourPopupXP(plat::COLORREF startingColour, QWidget* parent,
                               const QString& automaticText, const QString& moreText,
                               const QString& registrySection, QPoint position)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_automaticText(automaticText),
      m_moreText(moreText),
      m_font(QApplication::font("QMenu")),
      m_startingColour(startingColour),
      m_currentColour(startingColour),
      m_parent(parent),
      m_registrySection(registrySection) {
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The menu colours of the current style, read once.
  const QPalette pal = QApplication::palette("QMenu");
  m_menu = pal.color(QPalette::Window);
  m_menuText = pal.color(QPalette::WindowText);
  const int cell = 18;
  // Keeps at least 5 pixels inside a cell after the margins and a 1-pixel line on each side. A
  // margin of 5 leaves 18 - 10 - 2 = 6, so 18 stands; a margin of 6 would leave 4, so the cell
  // grows to 19.
  m_cellSize = (cell - 2 * m_margin - 2 < 5) ? 2 * m_margin + 7 : cell;
  m_pickerHeight = parent ? parent->height() : 0;
  Layout(position);
  FindChosenItem();
  // Switching to another application cancels.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive && !m_inColourDialog) End(false);
  });
  // The opener can connect to notify only after this constructor returns, so a notification sent
  // from here would go unheard.
  show();
  activateWindow();
  setFocus();
}

CColourPopupXP::~CColourPopupXP() = default;

QString CColourPopupXP::CustomColourKey(int i) const {
  return QStringLiteral("%1/CUSTOM_COLOR_%2").arg(m_registrySection).arg(i);
}

void CColourPopupXP::Layout(QPoint position) {
  const int m = m_margin, s = m_cellSize;
  int textWidth = 0, boxHeight = 0;
  if (HasAutomatic() || HasMore()) {
    const QFontMetrics fm(m_font);
    int tw = 0, th = 0;
    for (const QString& t : {m_automaticText, m_moreText}) {
      if (t.isEmpty()) continue;
      tw = std::max(tw, fm.horizontalAdvance(t));
      th = std::max(th, fm.height());
    }
    textWidth = tw + 2 * m;
    boxHeight = th + 4 * m + 2;
  }
  m_columns = 8;
  // Rounds up, so a partly filled last row still counts: 40 colours make 5 rows, 41 make 6.
  m_rows = (kColourCount + 7) / 8;
  const int w = std::max(8 * s + 2 * m, textWidth);
  int h = m_rows * s + 2 * m;
  m_automaticBox = m_moreBox = QRect();
  if (HasAutomatic()) {
    // Both corners are inside the box, hence the - 1; its height is boxHeight + m. With a margin
    // above and below, it moves the cells down to boxHeight + 3 * m, an offset that ItemRect works
    // out again from the box, so the two must change together.
    m_automaticBox = QRect(QPoint(m, m), QPoint(w - m - 1, boxHeight + 2 * m - 1));
    h += boxHeight + 3 * m;
  }
  if (HasMore()) {
    m_moreBox = QRect(QPoint(m, h), QPoint(w - m - 1, h + m + boxHeight - 1));
    h += boxHeight + 2 * m;
  }
  // Below the picker; shifted left at the right screen edge, above the
  // picker when there is no room below.
  QRect r(position, QSize(w, h));
  const QScreen* sc = QGuiApplication::screenAt(position);
  if (!sc) sc = QGuiApplication::primaryScreen();
  const QRect screen = sc ? sc->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
  // Right edge first, then left: a popup wider than the screen ends up with its left side visible.
  if (r.right() > screen.right()) r.moveRight(screen.right());
  if (r.left() < screen.left()) r.moveLeft(screen.left());
  // The position is the picker's bottom left corner, so the move must clear the picker too. With
  // the corner at y 1000, a picker 24 high and h of 150, the popup's top goes to 826 and its last
  // row to 975, just above the picker's top at 976.
  if (r.bottom() > screen.bottom()) r.translate(0, -(h + m_pickerHeight));
  setGeometry(r);
}

// A starting colour that is not in the table is taken as a custom one and marks the More box, or
// nothing when there is no such box. The first of several equal table entries wins.
void CColourPopupXP::FindChosenItem() {
  if (m_startingColour == CLR_AUTOMATIC && HasAutomatic()) {
    m_chosenItem = ITEM_AUTO;
    return;
  }
  for (int i = 0; i < kColourCount; ++i) {
    if (colourTable[i].colour == m_startingColour) {
      m_chosenItem = i;
      return;
    }
  }
  m_chosenItem = HasMore() ? ITEM_MORE : ITEM_NONE;
}

QRect CColourPopupXP::ItemRect(int item) const {
  if (item == ITEM_MORE) return m_moreBox;
  if (item == ITEM_AUTO) return m_automaticBox;
  // Anything else, ITEM_NONE included, gets an empty rectangle, which DrawItem skips.
  if (item < 0 || item >= kColourCount) return QRect();
  const int top = (item / 8) * m_cellSize + m_margin +
                  (HasAutomatic() ? m_automaticBox.height() + m_margin : 0);
  return QRect((item % 8) * m_cellSize + m_margin, top, m_cellSize, m_cellSize);
}

// The margins between and around the items belong to no item and give ITEM_NONE.
int CColourPopupXP::ItemAt(QPoint p) const {
  if (!rect().contains(p)) return ITEM_NONE;
  if (HasMore() && m_moreBox.contains(p)) return ITEM_MORE;
  if (HasAutomatic() && m_automaticBox.contains(p)) return ITEM_AUTO;
  for (int i = 0; i < kColourCount; ++i)
    if (ItemRect(i).contains(p)) return i;
  return ITEM_NONE;
}

// Works from its arguments alone, wrapping through the cells and whichever boxes exist. With 40
// cells, Down from 35 would reach 43, past the last cell 39, so it goes to More if present, else
// to Automatic, else to cell 0. Up from 3 goes to Automatic, else to More, else to 39. With
// nothing hot, Down and Right enter at the top, Up and Left at the bottom.
int CColourPopupXP::NextItem(int hot, int key, int count, bool hasAuto, bool hasMore) {
  const int last = count - 1;
  auto autoOrFirst = [&] { return hasAuto ? ITEM_AUTO : 0; };
  auto moreOrLast = [&] { return hasMore ? ITEM_MORE : last; };
  const bool cell = hot >= 0 && hot < count;
  switch (key) {
    case Qt::Key_Down:
      if (hot == ITEM_AUTO) return 0;
      if (!cell) return autoOrFirst();
      if (hot + 8 <= last) return hot + 8;
      return hasMore ? ITEM_MORE : autoOrFirst();
    case Qt::Key_Up:
      if (hot == ITEM_MORE) return last;
      if (!cell) return moreOrLast();
      if (hot >= 8) return hot - 8;
      return hasAuto ? ITEM_AUTO : moreOrLast();
    case Qt::Key_Right:
      if (hot == ITEM_AUTO) return 0;
      if (!cell) return autoOrFirst();
      if (hot + 1 <= last) return hot + 1;  // next column, or the next row's first
      return hasMore ? ITEM_MORE : autoOrFirst();
    case Qt::Key_Left:
      if (hot == ITEM_MORE) return last;
      if (!cell) return moreOrLast();
      if (hot > 0) return hot - 1;  // previous column, or the previous row's last
      return hasAuto ? ITEM_AUTO : moreOrLast();
    default:
      return hot;
  }
}

void CColourPopupXP::ChangeHotItem(int item) {
  const int old = m_hotItem;
  m_hotItem = item;
  if (old != ITEM_NONE) update(ItemRect(old));
  if (item != ITEM_NONE) update(ItemRect(item));
  // This stands for the More box as well, whose colour isn't known until the dialog ends.
  // m_currentColour keeps its last value there, but End overwrites it whether the dialog is
  // accepted or not.
  plat::COLORREF report = m_startingColour;
  if (item >= 0 && item < kColourCount) {
    m_currentColour = colourTable[item].colour;
    report = m_currentColour;
  } else if (item == ITEM_AUTO) {
    m_currentColour = CLR_AUTOMATIC;
    report = m_currentColour;
  } else if (item == ITEM_NONE) {
    // Nothing under the pointer: an accept now keeps the starting colour,
    // as the change notification says.
    m_currentColour = m_startingColour;
  }
  emit notify(WM_PICKER_SELCHANGE, report);
}

void CColourPopupXP::End(bool accept) {
  // The close() at the end comes back through closeEvent, and this flag keeps the final
  // notification to one.
  if (m_ended) return;
  if (!accept) m_currentColour = m_startingColour;
  if (accept && m_hotItem == ITEM_MORE) {
    // Set before hide() so that a close or an activation change while the dialog runs is not taken
    // for a cancel.
    m_inColourDialog = true;
    hide();
    // The 16 custom colours live in the application's settings only when a
    // section is set; otherwise the dialog starts with 16 white ones.
    std::array<QColor, 16> custom;
    custom.fill(QColor(Qt::white));
    if (!m_registrySection.isEmpty()) {
      const QSettings settings;
      for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const uint v = settings.value(CustomColourKey(i)).toUInt(&ok);
        // A missing or unreadable entry leaves its slot white.
        if (ok) custom[static_cast<std::size_t>(i)] = ToQColor(v);
      }
    }
    {
      // Qt's colour dialog would keep its custom colours in a settings file
      // of its own.
      const CNoQtSettings noQtSettings;
      for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, custom[static_cast<std::size_t>(i)]);
      // The parent is the picker's window, since this popup is hidden by now. Being declared after
      // noQtSettings, the dialog is destroyed before it.
      QColorDialog dialog(ToQColor(m_startingColour), m_parent ? m_parent->window() : nullptr);
      dialog.setWindowTitle(m_moreText);
      if (dialog.exec() == QDialog::Accepted) {
        m_currentColour = ToColorref(dialog.selectedColor());
      } else {
        // Leaving the dialog without a choice cancels the whole popup instead of returning to it.
        accept = false;
        m_currentColour = m_startingColour;
      }
      // Read back after either outcome, so the custom colours are stored even when the dialog was
      // cancelled.
      for (int i = 0; i < 16; ++i) custom[static_cast<std::size_t>(i)] = QColorDialog::customColor(i);
    }
    if (!m_registrySection.isEmpty()) {
      QSettings settings;
      for (int i = 0; i < 16; ++i)
        settings.setValue(CustomColourKey(i), ToColorref(custom[static_cast<std::size_t>(i)]));
    }
    m_inColourDialog = false;
  }
  // Set before the notification, so a receiver that closes the popup in reply cannot start a
  // second End.
  m_ended = true;
  emit notify(accept ? WM_PICKER_SELENDOK : WM_PICKER_SELENDCANCEL, m_currentColour);
  close();
}

void CColourPopupXP::closeEvent(QCloseEvent* event) {
  // Closed from outside (a click elsewhere, another application): a cancel.
  if (!m_ended && !m_inColourDialog) End(false);
  QWidget::closeEvent(event);
}

void CColourPopupXP::mouseMoveEvent(QMouseEvent* event) {
  const int item = ItemAt(event->position().toPoint());
  // Reports only when the item changes, not for each pixel the mouse moves.
  if (item != m_hotItem) ChangeHotItem(item);
  QWidget::mouseMoveEvent(event);
}

void CColourPopupXP::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Only the left button ends the popup; the others do nothing.
  if (event->button() != Qt::LeftButton) return;
  // The position decides only between accept and cancel; the colour is the one the last hot item
  // set. Once the mouse has moved onto a margin, a release there accepts the starting colour.
  End(rect().contains(event->position().toPoint()));
}

void CColourPopupXP::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      End(true);
      return;
    case Qt::Key_Escape:
      End(false);
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      ChangeHotItem(NextItem(m_hotItem, event->key(), kColourCount, HasAutomatic(), HasMore()));
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool CColourPopupXP::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int item = ItemAt(help->pos());
    // Only cells have names to show; the boxes and the margins hide the tip.
    if (item >= 0) {
      QToolTip::showText(help->globalPos(), QString::fromLatin1(colourTable[item].name), this,
                         ItemRect(item));
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(e);
}

void CColourPopupXP::DrawItem(QPainter& p, int item) {
  QRect q = ItemRect(item);
  if (q.isEmpty()) return;
  const QPalette pal = QApplication::palette("QMenu");
  const bool box = item < 0;
  // Outer is the gap before the highlight edge and inner the gap after it. Plain items skip both
  // at once, so the content stays in place when the highlight comes and goes. An 18-pixel cell
  // loses 2 on each side here and 1 more below, leaving a 12-pixel swatch.
  const int outer = box ? 2 : 0, inner = box ? 3 : 2;
  // An item that is both hot and chosen is drawn as hot.
  const bool hot = item == m_hotItem, chosen = !hot && item == m_chosenItem;
  p.fillRect(q, m_menu);
  if (hot || chosen) {
    q.adjust(outer, outer, -outer, -outer);
    // Hot: raised; chosen: sunken.
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    Draw3dLines(p, q, hot ? light : dark, hot ? dark : light, kEdgeRect);
    q.adjust(inner, inner, -inner, -inner);
  } else {
    q.adjust(outer + inner, outer + inner, -(outer + inner), -(outer + inner));
  }
  if (box) {
    p.setFont(m_font);
    p.setPen(m_menuText);
    p.drawText(q, Qt::AlignCenter | Qt::TextSingleLine, item == ITEM_AUTO ? m_automaticText : m_moreText);
    // The separator between the box and the cells.
    const QRect sep = ItemRect(item).adjusted(2, -1, -2, 1);
    DrawEdge(p, sep, EdgeKind::kEtched, item == ITEM_AUTO ? kEdgeBottom : kEdgeTop, pal);
  } else {
    q.adjust(1, 1, -1, -1);
    p.setPen(pal.color(QPalette::Dark));
    p.setBrush(ToQColor(colourTable[item].colour));
    p.drawRect(q.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
  }
}

void CColourPopupXP::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), m_menu);
  if (HasAutomatic()) DrawItem(p, ITEM_AUTO);
  for (int i = 0; i < kColourCount; ++i) DrawItem(p, i);
  if (HasMore()) DrawItem(p, ITEM_MORE);
  // The frame comes last so that no item paints over it.
  DrawEdge(p, rect(), EdgeKind::kRaised, kEdgeRect, QApplication::palette("QMenu"));
}
