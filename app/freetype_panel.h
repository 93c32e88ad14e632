// The FreeType settings: hinting, gamma, the LCD subpixels' order and
// filter, and stem darkening, in a small window of their own beside the
// main dialog, so that the dialog's template keeps its controls and its tab
// order. The main dialog opens it with Ctrl+T,
// reads its values into the record it draws and shows a record's values in
// it; a change the user makes here is announced with `changed`.
#pragma once

#include <QDialog>
#include <cstdint>

#include "settings/option_item.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

class CFreeTypePanel : public QDialog {
  Q_OBJECT

 public:
  // A window of its own, without a parent: the main dialog's children (its
  // template's controls, whose mnemonics and tab stops are the dialog's)
  // are not joined by these. The dialog deletes it.
  CFreeTypePanel();

  // The record's values into the controls, without `changed`. A value the
  // controls do not offer (from a file) selects nothing, and is kept.
  void SetValues(const COptionItem& option);
  // The controls' values into the record; an unselected list leaves its
  // field as it is.
  void GetValues(COptionItem& option) const;
  // Enables the controls that apply to the face (the stroke font: none
  // but the gamma) and the mode: hinting for every TrueType text, the gamma
  // when anything is blended, the LCD order and filter for FreeType's LCD
  // text, stem darkening for both FreeType modes. `type` is the type list's
  // row (-1: none), used only while the anti-aliasing is on.
  void EnableFor(bool strokeFont, bool antialias, int type);

  QComboBox* Hinting() const { return m_hinting; }
  QSpinBox* Gamma() const { return m_gamma; }
  QComboBox* LcdOrder() const { return m_lcdOrder; }
  QComboBox* LcdFilter() const { return m_lcdFilter; }
  QCheckBox* StemDarkening() const { return m_stemDarkening; }

 signals:
  void changed();

 private:
  QComboBox* m_hinting = nullptr;
  QSpinBox* m_gamma = nullptr;
  QComboBox* m_lcdOrder = nullptr;
  QComboBox* m_lcdFilter = nullptr;
  QCheckBox* m_stemDarkening = nullptr;
  // The values last shown: kept while the control shows what they became.
  std::int32_t m_shownGamma = 100;
  std::int32_t m_shownStem = 0;
};
