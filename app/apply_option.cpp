/*
 * Copies drawing settings field by field between a COptionItem record and the renderers: into the
 * text display and back, and into the WaterProof renderer. The two sides differ in encoding: the
 * record keeps an on/off flag beside the anti-alias type and a line level, the renderers keep one
 * type with kModeOff and a pen divisor. The two functions that fill a renderer draw as their last
 * step, once the fields are set.
 */
#include "app/apply_option.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Subtracts in 64 bits, as 40 minus a very negative level does not fit an int: level 15 gives 25,
// INT_MIN gives 2147483688 and is clamped to INT_MAX.
int PenDivisor(const COptionItem& option) {
  return static_cast<int>(std::clamp<std::int64_t>(40 - std::int64_t{option.m_nLineLevel}, INT_MIN, INT_MAX));
}

}  // namespace

void ApplyOptionToDisplay(const COptionItem& option, CAAStatic& display) {
  display.SetDrawText(option.m_strCaption);
  display.m_clrText = option.m_clrText;
  display.m_clrBack = option.m_clrBack;
  display.SetDrawFont(option.m_strFontFace, option.m_nFontSize);
  display.m_nAntiType = option.m_nTtfAntion != 0 ? option.m_nAntiType : kModeOff;
  display.m_nAfterDraw = option.m_nAfterDraw;
  display.m_nWinOptimize = option.m_nWinOptimize;
  display.m_nRangeType = option.m_nRangeType;
  display.m_nAbstRange = option.m_nAbstRange;
  display.m_nGraLevel = option.m_nGraLevel;
  display.m_nSikiiLevel = option.m_nSikiiLevel;
  display.m_nOverType = option.m_nOverType;
  display.m_nStrokePenDivisor = PenDivisor(option);
  display.Redraw();
}

COptionItem OptionFromDisplay(const CDisplaySettings& display) {
  COptionItem option;
  option.m_strCaption = display.m_strText;
  option.m_strFontFace = display.m_strFontFace;
  option.m_nFontSize = display.m_nFontSize;
  option.m_clrText = display.m_clrText;
  option.m_clrBack = display.m_clrBack;
  option.m_nTtfAntion = display.m_nAntiType == kModeOff ? 0 : 1;
  // A display with the mode off no longer knows which type was chosen before, so the record keeps
  // its initial type and only the flag says off.
  if (display.m_nAntiType != kModeOff) option.m_nAntiType = display.m_nAntiType;
  option.m_nAfterDraw = display.m_nAfterDraw;
  option.m_nWinOptimize = display.m_nWinOptimize;
  option.m_nRangeType = display.m_nRangeType;
  option.m_nAbstRange = display.m_nAbstRange;
  option.m_nGraLevel = display.m_nGraLevel;
  option.m_nSikiiLevel = display.m_nSikiiLevel;
  option.m_nOverType = display.m_nOverType;
  // Undoes PenDivisor by the same subtraction: divisor 25 gives level 15, which gives 25 again.
  option.m_nLineLevel = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(40 - std::int64_t{display.m_nStrokePenDivisor}, INT_MIN, INT_MAX));
  return option;
}

void ApplyWaterProofOption(CWaveProof& proof, const COptionItem& option, int size) {
  proof.m_bMultiLine = false;
  proof.m_strokeFont.m_bMultiLine = false;
  proof.m_nAntiType = option.m_nTtfAntion != 0 ? option.m_nAntiType : kModeOff;
  proof.m_clrText = option.m_clrText;
  proof.m_clrBack = option.m_clrBack;
  // The given size replaces the record's own m_nFontSize here.
  proof.SetDrawFont(option.m_strFontFace, size);
  proof.m_nWinOptimize = option.m_nWinOptimize;
  proof.m_nAbstRange = option.m_nAbstRange;
  proof.m_nAfterDraw = option.m_nAfterDraw;
  proof.m_nGraLevel = option.m_nGraLevel;
  proof.SetDrawText(option.m_strCaption);
  proof.m_nSikiiLevel = option.m_nSikiiLevel;
  proof.m_nRangeType = option.m_nRangeType;
  proof.m_nOverType = option.m_nOverType;
  proof.m_nStrokePenDivisor = PenDivisor(option);
  plat::ClientDC dc(&proof);
  proof.DrawWaterfall(&dc);
}

std::string WaterProofCaption(const std::string& caption) {
  // Counts on a carriage return before the feed: "AB\r\nC" has its feed at 3, so two bytes, "AB",
  // are kept. A feed at 0 would give -1, which the max turns into 0.
  const int i = CDisplaySettings::FindLineFeed(caption, 0);
  if (i == -1) return caption;
  return caption.substr(0, static_cast<std::size_t>(std::max(i - 1, 0)));
}
