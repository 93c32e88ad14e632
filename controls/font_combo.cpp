#include "controls/font_combo.h"

#include "platform/cp932.h"
#include "platform/font.h"
#include "render/display_settings.h"
#include "strokefont/glyph_set.h"

void AddSorted(QComboBox* combo, const QString& text) {
  int at = 0;
  while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0)
    ++at;
  combo->insertItem(at, text);
}

void CFontCombo::FillFontList() {
  clear();
  for (const std::string& name : plat::EnumJapaneseFamilies())
    AddSorted(this, QString::fromStdString(plat::cp932::ToUtf8(name)));
  // The built-in stroke font comes last, when there is a glyph set for it,
  // so that the first installed family stays the first entry.
  if (DefaultGlyphSet()) addItem(QString::fromStdString(plat::cp932::ToUtf8(kStrokeFontFace)));
}
