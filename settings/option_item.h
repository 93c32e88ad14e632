// The rendering settings record: the text, the font, the colours and every
// parameter of the anti-aliasing, as the dialog, the display and the option
// file pass it around by value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

class COptionItem {
 public:
  COptionItem() = default;
  COptionItem(const COptionItem&) = default;
  COptionItem& operator=(const COptionItem&) = default;
  virtual ~COptionItem() = default;

  friend bool operator==(const COptionItem&, const COptionItem&) = default;

  // The caption is UTF-8, its lines ending in CR LF as the text box holds
  // them; the option file keeps it in code page 932 and, where that loses
  // a character, whole beside it. The face name is code page 932, as fonts
  // are matched by it; m_strFontFaceUtf8 holds it whole when code page 932
  // cannot (empty otherwise: m_strFontFace is the whole name).
  std::string m_strCaption;
  std::string m_strFontFace;
  std::int32_t m_nFontSize = 200;        // tenths of a point
  plat::COLORREF m_clrText = 0;          // 0x00BBGGRR
  plat::COLORREF m_clrBack = 0xFFAAAD;   // red 173, green 170, blue 255
  std::int32_t m_nAntiType = 3;          // 1 TYPE I, 2 TYPE II, 3 TYPE III
  std::int32_t m_nSikiiLevel = 0x24000;  // threshold of the filters' edge test
  std::int32_t m_nRangeType = 0;         // 0 2x2, 1 3x3, 2 5x5
  std::int32_t m_nGraLevel = 10;         // blend level, tens of per cent
  std::int32_t m_nWinOptimize = 0;       // 0 direct, 1 off-screen
  std::int32_t m_nAbstRange = 1;         // drawing passes
  std::int32_t m_nAfterDraw = 1;         // draw the text again after a filter
  std::int32_t m_nOverType = 2;          // oversampling factor 2^(index + 1)
  std::int32_t m_nSfAntion = 1;          // carried, never used
  std::int32_t m_nTtfAntion = 1;         // 0: no anti-aliasing of our own
  std::int32_t m_nLineLevel = 20;        // stroke font line level 1..32
  std::int32_t m_nHinting = 0;           // 0 each mode's own, 1 none, 2 light, 3 the font's, 4 auto-hinter
  std::int32_t m_nGamma = 100;           // blending in light at gamma / 100, 50..300
  std::int32_t m_nLcdOrder = 0;          // 0 RGB, 1 BGR, 2 vertical RGB, 3 vertical BGR
  std::int32_t m_nLcdFilter = 0;         // 0 FreeType's default, 1 light, 2 legacy, 3 none
  std::int32_t m_nStemDarkening = 0;     // 1: FreeType's stem darkening
  std::string m_strFontStyle;            // the style of the face's family ("Bold"); empty: the face the name finds
  std::string m_strVariation;            // variable axes set, "wght=700,wdth=87.5"; empty: none
  std::int32_t m_nLayout = 0;            // 0 one advance per character, 1 shaped by HarfBuzz
  std::string m_strFontFaceUtf8;         // the face name whole, UTF-8, where m_strFontFace lost part of it
};
