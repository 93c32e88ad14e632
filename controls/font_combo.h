// The font-name list: installed scalable families that cover Japanese, and
// the families of the font files the user opened.
#pragma once

#include <QComboBox>

class CFontCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit CFontCombo(QWidget* parent) : QComboBox(parent) {}

  // Empties the list and fills it with FontListFaces(): the installed
  // Japanese families and those of the font files added, sorted, without
  // duplicates, then the stroke font's entry when a glyph set is installed.
  void FillFontList();
  // Sorts a family into the list (before the stroke font's entry, which
  // stays last) unless it is there already. Returns its index.
  int AddFamily(const QString& name);

  // The closed list's text: the selected name, cut with an ellipsis where it
  // is wider than the field. The whole name is then the tooltip.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int TextFieldWidth() const;
};

// A list that keeps its items sorted as they are added, like a sorted combo
// box: the font list's order (FontListOrder), case-insensitive. Items from
// `end` on (all when -1) stay after it.
void AddSorted(QComboBox* combo, const QString& text, int end = -1);
