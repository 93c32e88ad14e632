#include "app/apply_option.h"

#include <algorithm>
#include <climits>
#include <cstdint>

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
  display.m_nStrokePenDivisor =
      static_cast<int>(std::clamp<std::int64_t>(40 - std::int64_t{option.m_nLineLevel}, INT_MIN, INT_MAX));
  display.Redraw();
}
