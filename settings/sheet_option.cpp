#include "settings/sheet_option.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/font.h"
#include "settings/apply_option.h"
#include "strokefont/glyph_set.h"

ContactSheetContent SheetContent(const COptionItem& option, const std::vector<int>& sizes) {
  ContactSheetContent content;
  content.text = WaterProofCaption(option.m_strCaption);
  content.face = option.m_strFontFace;
  content.sizes = sizes;
  content.style = option.m_strFontStyle;
  content.variation = option.m_strVariation;
  const bool strokeFace = content.face == kStrokeFontFace;
  content.rows = SheetRows(strokeFace, DefaultGlyphSet() != nullptr, option.m_nOverType);
  // The heading names the face as the font list does, in the interface's
  // language; a face that is not installed, by the installed family drawn
  // in its place.
  if (strokeFace) {
    content.title = StrokeFontShownName(plat::InterfaceLanguage());
  } else {
    plat::LOGFONT lf;  // the face as the displays get it
    lf.SetFaceName(content.face);
    const plat::FaceMatch match = plat::MatchFace(lf.lfFaceName);
    content.title = match.installed ? std::string(lf.lfFaceName) : plat::cp932::FromUtf8(match.family);
    // A style and axes are named after the family.
    if (!content.style.empty()) content.title += " " + content.style;
    if (!content.variation.empty()) content.title += " " + content.variation;
  }
  return content;
}

COptionItem SheetCellOption(const COptionItem& option, const SheetRow& row, int points) {
  COptionItem cell = option;
  cell.m_nFontSize = points * 10;
  cell.m_nTtfAntion = row.antiType == kModeOff ? 0 : 1;
  if (row.antiType != kModeOff) cell.m_nAntiType = row.antiType;
  cell.m_nOverType = row.overType;
  if (row.strokeFont) cell.m_strFontFace = kStrokeFontFace;
  return cell;
}

ApplySheetCell SheetCellApplier(const COptionItem& option, const std::string& text) {
  COptionItem first = option;
  first.m_strCaption = text;
  return [first](CAAStatic& display, const SheetRow& row, int points) {
    const COptionItem cell = SheetCellOption(first, row, points);
    {
      plat::ClientDC dc(&display);
      dc.FillSolidRect(display.GetClientRect(), cell.m_clrBack);
    }
    ApplyOptionToDisplay(cell, display);
  };
}

COptionItem SheetCellKey(const COptionItem& cell) {
  const COptionItem defaults;
  COptionItem key = cell;
  const bool stroke = cell.m_strFontFace == kStrokeFontFace;
  const int mode = cell.m_nTtfAntion != 0 ? cell.m_nAntiType : kModeOff;
  // What the display is given of the two: its mode.
  key.m_nTtfAntion = 1;
  key.m_nAntiType = mode;
  key.m_nSfAntion = defaults.m_nSfAntion;
  if (stroke || (mode != kModeTypeI && mode != kModeTypeII)) {
    key.m_nSikiiLevel = defaults.m_nSikiiLevel;
    key.m_nRangeType = defaults.m_nRangeType;
    key.m_nGraLevel = defaults.m_nGraLevel;
    key.m_nAfterDraw = defaults.m_nAfterDraw;
  }
  if (!stroke) key.m_nLineLevel = defaults.m_nLineLevel;
  // Hinting for the face's glyphs; the LCD settings for LCD text; stem
  // darkening for FreeType's text. The gamma counts everywhere.
  const bool freetype = !stroke && (mode == kModeFreeTypeGray || mode == kModeFreeTypeLcd);
  if (stroke) key.m_nHinting = defaults.m_nHinting;
  if (stroke || mode != kModeFreeTypeLcd) {
    key.m_nLcdOrder = defaults.m_nLcdOrder;
    key.m_nLcdFilter = defaults.m_nLcdFilter;
  }
  if (!freetype) key.m_nStemDarkening = defaults.m_nStemDarkening;
  const bool factor = stroke ? mode != kModePlain && mode != kModeOff : mode == kModeTypeIII;
  if (!factor) key.m_nOverType = defaults.m_nOverType;
  // The stroke font lays out one advance per character whatever the
  // layout; the face's whole name draws nothing.
  if (stroke) key.m_nLayout = defaults.m_nLayout;
  key.m_strFontFaceUtf8 = defaults.m_strFontFaceUtf8;
  return key;
}
