#include "controls/font_combo.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include "controls/cp932_text.h"
#include "platform/cp932.h"
#include "render/display_settings.h"
#include "settings/record_face.h"

void AddSorted(QComboBox* combo, const QString& text, int end) {
  if (end < 0 || end > combo->count()) end = combo->count();
  const std::string name = ToCp932(text);
  int at = 0;
  while (at < end && !FontListOrder(name, ToCp932(combo->itemText(at)))) ++at;
  combo->insertItem(at, text);
}

namespace {
// The stroke font's face name; its entry shows it in the user's language.
QString StrokeFontEntry() { return FromCp932(kStrokeFontFace); }
}  // namespace

void CFontCombo::FillFontList() {
  clear();
  // The faces in the order the core gives them, which decides the face of
  // a record that names none of them: the first. The stroke font's entry
  // shows a name in the user's language and carries its face name.
  for (const std::string& name : FontListFaces()) {
    if (name == kStrokeFontFace) addItem(tr("*ストロークフォント*"), StrokeFontEntry());
    else addItem(FromCp932(name));
  }
}

QString CFontCombo::FaceAt(int index) const {
  if (index < 0 || index >= count()) return {};
  const QVariant face = itemData(index);
  return face.isValid() ? face.toString() : itemText(index);
}

int CFontCombo::AddFamily(const QString& name) {
  if (const int at = findText(name); at != -1) return at;
  const bool strokeLast = count() > 0 && FaceAt(count() - 1) == StrokeFontEntry();
  AddSorted(this, name, strokeLast ? count() - 1 : count());
  return findText(name);
}

int CFontCombo::TextFieldWidth() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The label is drawn a pixel in from each side of the edit field.
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  return std::max(0, field.width() - 2);
}

QString CFontCombo::ShownText() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, TextFieldWidth());
}

void CFontCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  // Replaced only in the option, so the item itself keeps its full name.
  opt.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool CFontCombo::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (ShownText() != currentText()) {
      QToolTip::showText(help->globalPos(), currentText(), this);
    } else {
      QToolTip::hideText();
      // Returning true keeps the base class out, while the ignored event lets Qt offer the tooltip
      // request to the parent widget.
      event->ignore();
    }
    return true;
  }
  return QComboBox::event(event);
}
