#include "controls/font_combo.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "render/display_settings.h"
#include "strokefont/glyph_set.h"

void AddSorted(QComboBox* combo, const QString& text, int end) {
  if (end < 0 || end > combo->count()) end = combo->count();
  int at = 0;
  while (at < end && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
  combo->insertItem(at, text);
}

namespace {
QString StrokeFontEntry() { return QString::fromStdString(plat::cp932::ToUtf8(kStrokeFontFace)); }
}  // namespace

void CFontCombo::FillFontList() {
  clear();
  for (const std::string& name : plat::EnumJapaneseFamilies())
    AddSorted(this, QString::fromStdString(plat::cp932::ToUtf8(name)));
  // A font file's family may be a Japanese one listed already.
  for (const std::string& name : plat::AddedFontFamilies()) {
    const QString text = QString::fromStdString(plat::cp932::ToUtf8(name));
    if (findText(text) == -1) AddSorted(this, text);
  }
  // The built-in stroke font comes last, when there is a glyph set for it,
  // so that the first installed family stays the first entry.
  if (DefaultGlyphSet()) addItem(StrokeFontEntry());
}

int CFontCombo::AddFamily(const QString& name) {
  if (const int at = findText(name); at != -1) return at;
  const bool strokeLast = count() > 0 && itemText(count() - 1) == StrokeFontEntry();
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
      event->ignore();
    }
    return true;
  }
  return QComboBox::event(event);
}
