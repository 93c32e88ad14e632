#include "app/freetype_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "controls/accessible.h"
#include "platform/gamma.h"

namespace {

// A list's row for a value, or -1 (nothing selected) outside its rows.
int RowOf(const QComboBox* combo, std::int32_t value) { return value >= 0 && value < combo->count() ? value : -1; }

}  // namespace

CFreeTypePanel::CFreeTypePanel() : QDialog(nullptr, Qt::Window) {
  setWindowTitle(tr("FreeType の設定"));
  auto* form = new QFormLayout(this);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  m_hinting = new QComboBox(this);
  m_hinting->addItems({tr("各モードの既定"), tr("なし"), tr("ライト"), tr("フォントのヒンター"), tr("オートヒンター")});
  m_gamma = new QSpinBox(this);
  m_gamma->setRange(plat::kMinGamma, plat::kMaxGamma);
  m_gamma->setSingleStep(10);
  m_gamma->setValue(plat::kLinearGamma);
  // The value is used once it is complete: Enter, the arrows, or leaving.
  m_gamma->setKeyboardTracking(false);
  m_lcdOrder = new QComboBox(this);
  m_lcdOrder->addItems({tr("RGB"), tr("BGR"), tr("縦 RGB"), tr("縦 BGR")});
  m_lcdFilter = new QComboBox(this);
  m_lcdFilter->addItems({tr("既定"), tr("ライト"), tr("レガシー"), tr("なし")});
  m_stemDarkening = new QCheckBox(tr("ステムダークニング(&J)"), this);
  m_stemDarkening->setAccessibleName(SpokenName(m_stemDarkening->text()));

  auto row = [&](const QString& label, QWidget* field) {
    auto* l = new QLabel(label, this);
    l->setBuddy(field);
    field->setAccessibleName(SpokenName(label));
    form->addRow(l, field);
  };
  row(tr("ヒンティング(&I)"), m_hinting);
  row(tr("ガンマ (1/100)(&G)"), m_gamma);
  row(tr("LCD の並び(&X)"), m_lcdOrder);
  row(tr("LCD フィルター(&U)"), m_lcdFilter);
  form->addRow(m_stemDarkening);

  connect(m_hinting, &QComboBox::activated, this, &CFreeTypePanel::changed);
  connect(m_gamma, &QSpinBox::valueChanged, this, &CFreeTypePanel::changed);
  connect(m_lcdOrder, &QComboBox::activated, this, &CFreeTypePanel::changed);
  connect(m_lcdFilter, &QComboBox::activated, this, &CFreeTypePanel::changed);
  connect(m_stemDarkening, &QCheckBox::clicked, this, &CFreeTypePanel::changed);
}

void CFreeTypePanel::SetValues(const COptionItem& o) {
  const QSignalBlocker b1(m_hinting), b2(m_gamma), b3(m_lcdOrder), b4(m_lcdFilter), b5(m_stemDarkening);
  m_hinting->setCurrentIndex(RowOf(m_hinting, o.m_nHinting));
  // A spin box holds values within its range: one from a file shows the
  // nearest, and the record keeps its own until the user changes it.
  m_shownGamma = o.m_nGamma;
  m_gamma->setValue(plat::ClampGamma(o.m_nGamma));
  m_lcdOrder->setCurrentIndex(RowOf(m_lcdOrder, o.m_nLcdOrder));
  m_lcdFilter->setCurrentIndex(RowOf(m_lcdFilter, o.m_nLcdFilter));
  m_shownStem = o.m_nStemDarkening;
  m_stemDarkening->setChecked(o.m_nStemDarkening != 0);
}

void CFreeTypePanel::GetValues(COptionItem& o) const {
  if (const int s = m_hinting->currentIndex(); s != -1) o.m_nHinting = s;
  o.m_nGamma = m_gamma->value() == plat::ClampGamma(m_shownGamma) ? m_shownGamma : m_gamma->value();
  if (const int s = m_lcdOrder->currentIndex(); s != -1) o.m_nLcdOrder = s;
  if (const int s = m_lcdFilter->currentIndex(); s != -1) o.m_nLcdFilter = s;
  const bool stemKept = (m_shownStem != 0) == m_stemDarkening->isChecked();
  o.m_nStemDarkening = stemKept ? m_shownStem : (m_stemDarkening->isChecked() ? 1 : 0);
}

void CFreeTypePanel::EnableFor(bool strokeFont, bool antialias, int type) {
  const bool freetype = !strokeFont && antialias && (type == 3 || type == 4);
  m_hinting->setEnabled(!strokeFont);
  m_gamma->setEnabled(antialias);
  m_lcdOrder->setEnabled(freetype && type == 4);
  m_lcdFilter->setEnabled(freetype && type == 4);
  m_stemDarkening->setEnabled(freetype);
}
