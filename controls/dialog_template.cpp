#include "controls/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/accessible.h"
#include "controls/list_rows.h"
#include "platform/font.h"

namespace {

// Pixels between a group box's right edge and the text of a control in it.
constexpr int kGroupFrameClearance = 3;

// A group box whose mnemonic gives the focus to the control after it, as
// the dialog's tab order has it. That control is named by the title: its
// text before a parenthesised hint, which describes it.
class CGroupBox : public QGroupBox {
 public:
  CGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}
  void SetBuddy(QWidget* buddy) {
    m_buddy = buddy;
    const QString title = SpokenName(this->title());
    const qsizetype hint = title.indexOf(QLatin1Char('('));
    buddy->setAccessibleName(title.left(hint).trimmed());
    if (hint != -1 && title.endsWith(QLatin1Char(')')))
      buddy->setAccessibleDescription(title.mid(hint + 1, title.size() - hint - 2));
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Shortcut && m_buddy) {
      m_buddy->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return QGroupBox::event(e);
  }

 private:
  QWidget* m_buddy = nullptr;
};

}  // namespace

CDialogTemplate::CDialogTemplate(QWidget* dialog, const char* fontFace, int fontPoints, const char* context)
    : m_dialog(dialog), m_context(context) {
  const int tenths = fontPoints * 10;
  m_units = plat::MeasureDialogBaseUnits(fontFace, tenths, plat::kLogicalDpi);
  plat::Font font;
  if (plat::CreateDialogFont(font, fontFace, tenths, plat::kLogicalDpi) && font.instance()) {
    QFont qfont(QString::fromStdString(font.instance()->familyName()));
    qfont.setPixelSize(font.instance()->pixelHeight());
    dialog->setFont(qfont);
  }
}

QRect CDialogTemplate::ToPixels(int x, int y, int w, int h) const {
  const plat::RECT r = plat::DialogUnitsToPixels(m_units, plat::RECT{x, y, x + w, y + h});
  return QRect(r.left, r.top, r.Width(), r.Height());
}

QWidget* CDialogTemplate::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QWidget* CDialogTemplate::MakeStandard(const res::DialogItem& item, const QString& text) const {
  switch (item.kind) {
    case res::Kind::kGroupBox: return new CGroupBox(text, m_dialog);
    case res::Kind::kEdit: return new QPlainTextEdit(m_dialog);
    case res::Kind::kPushButton: return new QPushButton(m_dialog);
    case res::Kind::kLabel: return new QLabel(m_dialog);
    case res::Kind::kComboBox: return new QComboBox(m_dialog);
    case res::Kind::kCheckBox: return new QCheckBox(m_dialog);
    case res::Kind::kSpinBox: return new QSpinBox(m_dialog);
    case res::Kind::kTrackbar:
    case res::Kind::kStatic:
    case res::Kind::kBitmap: return new QWidget(m_dialog);
  }
  return new QWidget(m_dialog);
}

void CDialogTemplate::Dress(QWidget* w, const res::DialogItem& item, const QString& text, QRect& place) const {
  switch (item.kind) {
    case res::Kind::kGroupBox:
      if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
      w->setFocusPolicy(Qt::NoFocus);
      break;
    case res::Kind::kEdit:
      if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab moves to the next control; a tab comes in only by pasting.
        e->setTabChangesFocus(true);
      }
      break;
    case res::Kind::kPushButton:
      if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setText(text);
        b->setAccessibleName(SpokenName(text));
        // No button takes Enter for itself: the dialog decides what Enter
        // does, and a default button is the template's.
        b->setAutoDefault(false);
        b->setDefault(item.styles & res::kDefaultButton);
      }
      break;
    case res::Kind::kLabel:
      if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        l->setAccessibleName(SpokenName(text));
      }
      break;
    case res::Kind::kComboBox:
      if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (item.styles & res::kDropDown) {
          c->setEditable(true);
          c->setInsertPolicy(QComboBox::NoInsert);
          c->setCompleter(nullptr);
        }
        // The template's height is that of the dropped list; the closed
        // list has its own.
        c->setMaxVisibleItems(ListRows(c, place.height()));
        place.setHeight(c->sizeHint().height());
      }
      break;
    case res::Kind::kCheckBox:
      if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->setText(text);
        b->setAccessibleName(SpokenName(text));
      }
      break;
    case res::Kind::kSpinBox:
    case res::Kind::kTrackbar:
    case res::Kind::kStatic:
    case res::Kind::kBitmap:
      break;
  }
}

void CDialogTemplate::Build(std::span<const res::DialogItem> items, int widthDu, const MakeControl& make) {
  const std::string context = m_context;
  std::vector<QWidget*> tabOrder;
  QLabel* pendingLabel = nullptr;    // a label's buddy is the next control that takes focus
  CGroupBox* pendingGroup = nullptr;  // as a group box's with a mnemonic
  const int limit = ToPixels(0, 0, widthDu, 0).width() - 2;
  // The group boxes' frames: a label or check box widened to its text ends
  // inside the innermost one it starts in, clear of its frame.
  std::vector<QRect> groups;
  for (const res::DialogItem& item : items)
    if (item.kind == res::Kind::kGroupBox) groups.push_back(ToPixels(item.x, item.y, item.w, item.h));
  auto rightEdge = [&](const QRect& r) {
    const QRect* inner = nullptr;
    for (const QRect& g : groups)
      if (g.contains(r.topLeft()) && (!inner || inner->contains(g))) inner = &g;
    return inner ? std::min(limit, inner->right() - kGroupFrameClearance) : limit;
  };
  for (const res::DialogItem& item : items) {
    const QString text = QCoreApplication::translate(context.c_str(), item.text);
    QRect r = ToPixels(item.x, item.y, item.w, item.h);
    QWidget* w = make ? make(item, text, r) : nullptr;
    if (!w) w = MakeStandard(item, text);
    Dress(w, item, text, r);
    if (item.kind == res::Kind::kLabel) pendingLabel = qobject_cast<QLabel*>(w);
    if (item.kind == res::Kind::kGroupBox && text.contains(QLatin1Char('&')))
      pendingGroup = dynamic_cast<CGroupBox*>(w);
    if (item.kind == res::Kind::kLabel || item.kind == res::Kind::kCheckBox) {
      r.setWidth(std::max(r.width(), w->sizeHint().width()));
      if (const int edge = rightEdge(r); r.right() > edge) r.moveRight(edge);
    }
    w->setGeometry(r);
    w->setEnabled(!(item.styles & res::kDisabled));
    if (item.id != -1) m_controls[item.id] = w;
    if (item.styles & res::kTabStop) {
      w->setFocusPolicy(Qt::StrongFocus);
      tabOrder.push_back(w);
      // A label names the control it leads to (a list box hears it as its
      // label, and speaks its selection as its name).
      if (pendingLabel) {
        pendingLabel->setBuddy(w);
        w->setAccessibleName(pendingLabel->accessibleName());
      }
      if (pendingGroup) pendingGroup->SetBuddy(w);
      pendingLabel = nullptr;
      pendingGroup = nullptr;
    } else if (item.kind != res::Kind::kLabel && item.kind != res::Kind::kGroupBox) {
      w->setFocusPolicy(Qt::NoFocus);
    }
  }
  for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  // Group boxes are drawn below the controls inside them.
  for (QGroupBox* g : m_dialog->findChildren<QGroupBox*>()) g->lower();
}
