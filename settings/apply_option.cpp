#include "settings/apply_option.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The line level and the stroke font's pen divisor stand for each other:
// each is 40 less the other.
std::int32_t FortyLess(std::int32_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(40 - std::int64_t{value}, INT_MIN, INT_MAX));
}

}  // namespace

DisplayValues DisplayValuesOf(const COptionItem& option) {
  DisplayValues v;
  v.m_strText = option.m_strCaption;
  v.m_strFontFace = option.m_strFontFace;
  v.m_nFontSize = option.m_nFontSize;
  v.m_clrText = option.m_clrText;
  v.m_clrBack = option.m_clrBack;
  v.m_nAntiType = option.m_nTtfAntion != 0 ? option.m_nAntiType : kModeOff;
  v.m_nAfterDraw = option.m_nAfterDraw;
  v.m_nWinOptimize = option.m_nWinOptimize;
  v.m_nRangeType = option.m_nRangeType;
  v.m_nAbstRange = option.m_nAbstRange;
  v.m_nGraLevel = option.m_nGraLevel;
  v.m_nSikiiLevel = option.m_nSikiiLevel;
  v.m_nOverType = option.m_nOverType;
  v.m_nStrokePenDivisor = FortyLess(option.m_nLineLevel);
  v.m_nHinting = option.m_nHinting;
  v.m_nGamma = option.m_nGamma;
  v.m_nLcdOrder = option.m_nLcdOrder;
  v.m_nLcdFilter = option.m_nLcdFilter;
  v.m_nStemDarkening = option.m_nStemDarkening;
  v.m_strFontStyle = option.m_strFontStyle;
  v.m_strVariation = option.m_strVariation;
  v.m_nLayout = option.m_nLayout;
  return v;
}

COptionItem OptionFromDisplay(const DisplayValues& display) {
  COptionItem option;
  option.m_strCaption = display.m_strText;
  option.m_strFontFace = display.m_strFontFace;
  option.m_nFontSize = display.m_nFontSize;
  option.m_clrText = display.m_clrText;
  option.m_clrBack = display.m_clrBack;
  option.m_nTtfAntion = display.m_nAntiType == kModeOff ? 0 : 1;
  if (display.m_nAntiType != kModeOff) option.m_nAntiType = display.m_nAntiType;
  option.m_nAfterDraw = display.m_nAfterDraw;
  option.m_nWinOptimize = display.m_nWinOptimize;
  option.m_nRangeType = display.m_nRangeType;
  option.m_nAbstRange = display.m_nAbstRange;
  option.m_nGraLevel = display.m_nGraLevel;
  option.m_nSikiiLevel = display.m_nSikiiLevel;
  option.m_nOverType = display.m_nOverType;
  option.m_nLineLevel = FortyLess(display.m_nStrokePenDivisor);
  option.m_nHinting = display.m_nHinting;
  option.m_nGamma = display.m_nGamma;
  option.m_nLcdOrder = display.m_nLcdOrder;
  option.m_nLcdFilter = display.m_nLcdFilter;
  option.m_nStemDarkening = display.m_nStemDarkening;
  option.m_strFontStyle = display.m_strFontStyle;
  option.m_strVariation = display.m_strVariation;
  option.m_nLayout = display.m_nLayout;
  return option;
}

void ApplyOptionToDisplay(const COptionItem& option, CAAStatic& display) {
  display.SetValues(DisplayValuesOf(option));
  display.Redraw();
}

DisplayValues WaterProofValues(const COptionItem& option, int size) {
  DisplayValues v = DisplayValuesOf(option);
  v.m_nFontSize = size;
  return v;
}

std::string WaterProofCaption(const std::string& caption) {
  const std::size_t i = caption.find('\n');
  if (i == std::string::npos) return caption;
  return caption.substr(0, i > 0 ? i - 1 : 0);
}
