#include "controls/font_combo.h"

#include "platform/cp932.h"
#include "platform/font.h"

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
}
