/*
 * Draws a button holding the current colour, either as a push button with an arrow or as a combo
 * box with a caption, and opens the palette popup on a click, Down or F4. The popup reports
 * through OnPopupMessage, which updates the stored colour and passes the news to the parent with
 * notify. The stored colour may be the marker CLR_AUTOMATIC; painting swaps in the automatic
 * colour, while captions use the automatic text. Setters that affect the caption also refresh the
 * accessible description.
 */
#include "controls/colour_picker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "controls/colour_popup.h"
#include "controls/edges.h"

namespace {

constexpr int kEdge = 2;  // the width of a 3-D edge

}  // namespace

// The automatic colour starts as the application palette's Dark colour, read once here;
// SetAutomaticColour replaces it.
CColourPickerXP::CColourPickerXP(QWidget* parent)
    : QPushButton(parent),
      automaticColour(ToColorref(QApplication::palette().color(QPalette::Dark))) {
  setAttribute(Qt::WA_Hover);
  Describe();
  connect(this, &QPushButton::clicked, this, &CColourPickerXP::OpenPopup);
}

CColourPickerXP::~CColourPickerXP() = default;  // an open popup is a child and goes too

plat::COLORREF CColourPickerXP::GetColour(bool automaticAsReal) const {
  return automaticAsReal && colour == CLR_AUTOMATIC ? automaticColour : colour;
}

void CColourPickerXP::SetColour(plat::COLORREF c) {
  colour = c;
  Describe();
  update();
}

void CColourPickerXP::Describe() {
  // A screen reader hears the colour as the combo look writes it.
  setAccessibleDescription(Caption(colour, automaticText, channelLabels, showChannelValues));
}

void CColourPickerXP::SetAutomaticText(const QString& text) {
  automaticText = text;
  Describe();
  if (comboStyle && colour == CLR_AUTOMATIC) update();
}

// Turning the combo look on also sets the height to the font's height plus 8, so 24 for a 16-pixel
// font. Turning it off leaves the height as it is.
void CColourPickerXP::SetComboStyle(bool on) {
  comboStyle = on;
  if (on) resize(width(), fontMetrics().height() + 8);
  update();
}

// Pads with spaces to at least three characters, one for each channel: "R" becomes "R" and two
// spaces. Caption reads just the first three.
void CColourPickerXP::SetChannelLabels(const QString& labels) {
  channelLabels = labels;
  while (channelLabels.size() < 3) channelLabels += QLatin1Char(' ');
  Describe();
  if (comboStyle && colour != CLR_AUTOMATIC) update();
}

void CColourPickerXP::SetShowChannelValues(bool on) {
  showChannelValues = on;
  Describe();
  if (comboStyle && colour != CLR_AUTOMATIC) update();
}

void CColourPickerXP::DrawDropButton(bool /*hot*/) {
  if (comboStyle) update();
}

// Red is the low byte of a COLORREF, so 0x000080FF with the labels "RGB" reads "R:255 G:128 B:0".
// A colour in the table gives its name instead, or the name with the channels in brackets; if two
// entries share a colour, the first one names it.
QString CColourPickerXP::Caption(plat::COLORREF c, const QString& automaticText,
                                 const QString& labels, bool showChannelValues) {
  if (c == CLR_AUTOMATIC) return automaticText;
  const QString channels = QStringLiteral("%1:%2 %3:%4 %5:%6")
                               .arg(labels.mid(0, 1))
                               .arg(plat::GetRValue(c))
                               .arg(labels.mid(1, 1))
                               .arg(plat::GetGValue(c))
                               .arg(labels.mid(2, 1))
                               .arg(plat::GetBValue(c));
  for (const ColourTableEntry& e : colourTable) {
    if (e.colour == c) {
      const QString name = QString::fromLatin1(e.name);
      return showChannelValues ? QStringLiteral("%1 (%2)").arg(name, channels) : name;
    }
  }
  return channels;
}

void CColourPickerXP::OpenPopup() {
  popupOpen = true;
  const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
  // The popup shows itself in its constructor and is deleted by Qt once closed, so nothing here
  // deletes it; m_popup is a QPointer and turns null by itself.
  m_popup = new CColourPopupXP(colour, this, automaticText, moreColoursText, registrySection,
                               bottomLeft);
  connect(m_popup, &CColourPopupXP::notify, this, &CColourPickerXP::OnPopupMessage);
  update();
  Notify(WM_PICKER_DROPDOWN, colour);
}

int CColourPickerXP::OnPopupMessage(int message, plat::COLORREF c) {
  switch (message) {
    case WM_PICKER_SELENDOK: {
      // Taken before SetColour so the final WM_PICKER_SELCHANGE goes out only on a real change.
      // With live tracking the stored colour may already equal the accepted one, and then the
      // reports sent while hovering have told the parent.
      const plat::COLORREF old = colour;
      popupOpen = false;
      SetColour(c);
      Notify(WM_PICKER_CLOSEUP, c);
      Notify(WM_PICKER_SELENDOK, c);
      if (colour != old) Notify(WM_PICKER_SELCHANGE, colour);
      break;
    }
    case WM_PICKER_SELENDCANCEL:
      popupOpen = false;
      // The popup sends its starting colour with a cancel, so this undoes whatever live tracking
      // has stored meanwhile.
      SetColour(c);
      Notify(WM_PICKER_CLOSEUP, c);
      Notify(WM_PICKER_SELENDCANCEL, c);
      break;
    case WM_PICKER_SELCHANGE:
      // Without live tracking the parent still hears the candidate colour, but the picker keeps
      // its own.
      if (liveTracking) SetColour(c);
      Notify(WM_PICKER_SELCHANGE, c);
      break;
    default:
      break;
  }
  return 1;
}

void CColourPickerXP::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_F4:
      OpenPopup();
      event->accept();
      return;
    // Swallowed, because the base button would use the key to move the focus.
    case Qt::Key_Up:
      event->accept();
      return;
    default:
      QPushButton::keyPressEvent(event);
  }
}

void CColourPickerXP::enterEvent(QEnterEvent* event) {
  if (!mouseOver) {
    mouseOver = true;
    if (comboStyle) DrawDropButton(true); else update();
  }
  QPushButton::enterEvent(event);
}

void CColourPickerXP::leaveEvent(QEvent* event) {
  if (mouseOver) {
    mouseOver = false;
    if (comboStyle) DrawDropButton(false); else update();
  }
  QPushButton::leaveEvent(event);
}

QSize CColourPickerXP::sizeHint() const { return QSize(60, 24); }

void CColourPickerXP::paintEvent(QPaintEvent*) {
  // Qt paints widgets into an off-screen back buffer and copies it once, so
  // the button does not flicker.
  QPainter p(this);
  if (comboStyle) {
    PaintCombo(p);
  } else {
    PaintPushButton(p);
  }
}

void CColourPickerXP::PaintPushButton(QPainter& p) {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text.clear();  // the template's caption is never drawn
  opt.icon = QIcon();
  const bool pressed = isDown() || popupOpen;
  if (pressed) opt.state |= QStyle::State_Sunken;
  if (mouseOver) opt.state |= QStyle::State_MouseOver;
  const bool focusMark = hasFocus() && !pressed;
  // The style option carries the focus flag from the widget; clearing it while pressed keeps the
  // style from drawing a focus look that the code below leaves out.
  if (!focusMark) opt.state &= ~QStyle::State_HasFocus;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

  QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  if (pressed)
    r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
  if (focusMark) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = r;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
  // Inside the edges: arrow at the right, an etched separator, the colour
  // box. right and bottom are exclusive.
  int left = r.left() + kEdge, top = r.top() + kEdge;
  // QRect::right() is the last pixel inside, so + 1 makes it exclusive. For contents spanning
  // columns 0 to 59, right is 57 and the arrow's top row covers columns 52 to 56. Then right
  // becomes 49, which puts the separator's edge at column 48, and finally 44, so the colour box
  // ends at column 43.
  int right = r.right() + 1 - kEdge - 1, bottom = r.bottom() + 1 - kEdge;
  const int m = (top + bottom) / 2;
  // The arrow: a triangle with its corners at (ax0, m - 1), (ax1, m - 1) and
  // their middle on row m + 1, outline included: rows of 5, 3 and 1 pixels.
  const int ax0 = right - kEdge / 2 - 4, ax1 = right - kEdge / 2;
  p.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText));
  for (int row = 0; row <= 2; ++row) p.drawLine(ax0 + row, m - 1 + row, ax1 - row, m - 1 + row);
  right = ax0 - kEdge / 2 - 2;
  DrawEdge(p, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), EdgeKind::kEtched, kEdgeRight,
           palette());
  right -= 2 * kEdge + 1;
  if (!isEnabled()) return;  // a disabled picker shows no colour box
  const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
  // CLR_AUTOMATIC is a marker and not a colour to paint, so the box asks for the real one.
  p.fillRect(box, ToQColor(GetColour(true)));
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height; shrinking by 1
  // keeps it on the box's last column and row.
  p.drawRect(box.adjusted(0, 0, -1, -1));
}

void CColourPickerXP::PaintCombo(QPainter& p) {
  QStyleOptionComboBox opt;
  opt.initFrom(this);
  opt.editable = false;
  opt.frame = true;
  if (isDown() || popupOpen) opt.state |= QStyle::State_Sunken | QStyle::State_On;
  if (mouseOver) opt.state |= QStyle::State_MouseOver;
  style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
  QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  const bool focusMark = hasFocus() && !(isDown() || popupOpen);
  if (focusMark) p.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
  // A disabled combo stops at its frame, with neither colour box nor caption.
  if (!isEnabled()) return;
  r.adjust(1, 1, -1, -1);
  const QRect box(r.left(), r.top(), r.height(), r.height());
  p.fillRect(box, ToQColor(GetColour(true)));
  p.setPen(palette().color(focusMark ? QPalette::HighlightedText : QPalette::WindowText));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  // The text starts 2 pixels after the square box and takes back the row that the adjustment above
  // removed at top and bottom. A field 21 high gives a 19 by 19 box, and the text begins 21 pixels
  // from its left edge.
  QRect text = r.adjusted(box.width() + 2, -1, 0, 1);
  p.setPen(palette().color(focusMark ? QPalette::HighlightedText : QPalette::Text));
  const QString caption = Caption(colour, automaticText, channelLabels, showChannelValues);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
}
