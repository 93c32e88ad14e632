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

  // An item's face name, as records and option files hold it: the stroke
  // font's entry shows a name in the user's language and carries the face
  // name as its item data (Qt::UserRole); a family's item is its name.
  QString FaceAt(int index) const;
  // The selected item's face name; empty without a selection.
  QString CurrentFace() const { return FaceAt(currentIndex()); }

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
