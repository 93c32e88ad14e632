#include "render/display_settings.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/utf8.h"
#include "strokefont/glyph_set.h"

const std::string kStrokeFontFace =
    "*\x83\x58\x83\x67\x83\x8D\x81\x5B\x83\x4E\x83\x74\x83\x48\x83\x93\x83\x67*";

std::string StrokeFontShownName(plat::UiLanguage language) {
  return language == plat::UiLanguage::kEnglish ? "*Stroke Font*" : kStrokeFontFace;
}

CDisplaySettings::CDisplaySettings(int fontSize) {
  m_nFontSize = fontSize;
  if (const CGlyphSet* set = DefaultGlyphSet()) m_strokeFont.Attach(*set);
}

void CDisplaySettings::SetValues(const DisplayValues& values) {
  DisplayValues& own = *this;
  const std::string face = std::move(own.m_strFontFace);
  const int size = own.m_nFontSize;
  std::string style = std::move(own.m_strFontStyle), variation = std::move(own.m_strVariation);
  own = values;
  // Face, style and size are the font's to set: they stay when it cannot
  // be made.
  m_strFontFace = face;
  m_nFontSize = size;
  if (!SetDrawFont(values.m_strFontFace, values.m_nFontSize)) {
    m_strFontStyle = std::move(style);
    m_strVariation = std::move(variation);
  }
  SetDrawText(values.m_strText);
}

bool CDisplaySettings::SetDrawFont(std::string_view face, int size) {
  m_font.DeleteObject();
  if (face == kStrokeFontFace) {
    m_bStrokeFont = 1;
    m_strFontFace = std::string(face);
    m_strokeFont.m_nDefaultSize = size;
    m_nFontSize = size;
    return true;
  }
  m_bStrokeFont = 0;
  if (!m_font.CreatePointFont(size, face, FontStyle(), TextRendering())) return false;
  m_strFontFace = std::string(face);
  m_nFontSize = size;
  return true;
}

plat::FaceStyle CDisplaySettings::FontStyle() const {
  return plat::FaceStyle{plat::cp932::ToUtf8(m_strFontStyle), plat::ParseVariation(m_strVariation)};
}

void CDisplaySettings::SetDrawText(std::string_view text) {
  if (text.data() == nullptr) return;
  m_strText = plat::utf8::ExpandTabs(text, m_nTabWidth);
}

std::string CDisplaySettings::ExpandTabs(std::string_view text) const {
  return plat::cp932::ExpandTabs(text, m_nTabWidth);
}

plat::GlyphRendering CDisplaySettings::TextRendering() const {
  plat::GlyphRendering r;
  r.hinting = m_nHinting;
  r.shaped = m_nLayout == 1;
  return r.Normalized();
}

plat::GlyphRendering CDisplaySettings::FreeTypeRendering() const {
  using Target = plat::GlyphRendering::Target;
  plat::GlyphRendering r;
  if (m_nAntiType == kModeFreeTypeLcd)
    r.target = m_nLcdOrder == kLcdOrderVerticalRgb || m_nLcdOrder == kLcdOrderVerticalBgr ? Target::kLcdV : Target::kLcd;
  else
    r.target = Target::kGray;
  r.hinting = m_nHinting;
  r.lcdFilter = m_nLcdFilter;
  r.stemDarkening = m_nStemDarkening != 0;
  r.shaped = m_nLayout == 1;
  return r.Normalized();
}

int CDisplaySettings::OversamplingFactor(int overType) {
  // 2 to the power (index + 1), the exponent kept within 0..6.
  const int exponent = std::clamp(overType, -1, 5) + 1;
  // The clamp keeps the shift count from going negative: index 2 gives 1 << 3 = 8, index -4 gives
  // 1 << 0 = 1.
  return 1 << exponent;
}

int CDisplaySettings::FindLineFeed(std::string_view text, int start) {
  if (text.data() == nullptr || start < 0) return -1;
  for (std::size_t i = static_cast<std::size_t>(start); i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (plat::cp932::IsLeadByte(b)) {
      // A lead byte at the very end takes i one past the size, which the loop's < test ends.
      // CountTextLines must step the same way, or its count would differ from the lines TakeLine
      // cuts.
      i += 2;
    } else if (b == '\n') {
      return static_cast<int>(i);
    } else {
      ++i;
    }
  }
  return -1;
}

std::string_view CDisplaySettings::TakeLine(std::string_view& remaining) {
  const int k = FindLineFeed(remaining, 0);
  std::string_view line = remaining;
  if (k < 0) {
    remaining = remaining.substr(remaining.size());
  } else {
    line = remaining.substr(0, static_cast<std::size_t>(k));
    remaining.remove_prefix(static_cast<std::size_t>(k) + 1);
  }
  return line;
}

int CDisplaySettings::CountTextLines(std::string_view text) {
  if (text.data() == nullptr) return 0;
  // Text after the last line feed counts even if empty: "a\n" has 2 lines, and an empty non-null
  // text has 1.
  int lines = 1;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (plat::cp932::IsLeadByte(b)) {
      i += 2;
    } else {
      lines += b == '\n';
      ++i;
    }
  }
  return lines;
}

namespace {

template <class DrawLine>
int StrokeLineLoop(CStrokeFont& font, plat::DC* pDC, int y, int height, std::string_view text,
                   DrawLine&& drawLine) {
  if (!pDC) return 0;
  const int n = font.CountLines(text);
  std::int64_t cy = y;
  int result = 0;
  std::string_view remaining = text;
  for (int i = 0; i < n; ++i) {
    const std::string_view line = CDisplaySettings::TakeLine(remaining);
    if (cy >= std::int64_t{y} + height) {
      pDC->SelectClipRgn(nullptr);
      break;
    }
    result = drawLine(static_cast<int>(cy), line);
    cy += std::int64_t{result} + 2;
  }
  return result;
}

}  // namespace

int CDisplaySettings::DrawStrokeLines(CStrokeFont& font, plat::DC* pDC, int x, int y, int width,
                                      int height, std::string_view text, int size, int factor) {
  // Each line gets the full height, not what remains below cy.
  return StrokeLineLoop(font, pDC, y, height, text, [&](int cy, std::string_view line) {
    return font.DrawString(pDC, x, cy, width, height, line, size, factor);
  });
}

int CDisplaySettings::DrawStrokeLinesBuffered(CStrokeFont& font, plat::DC* pDC, int x, int y,
                                              int width, int height, std::string_view text,
                                              int size, int factor) {
  return StrokeLineLoop(font, pDC, y, height, text, [&](int cy, std::string_view line) {
    return font.DrawStringBuffered(pDC, x, cy, width, height, line, size, factor);
  });
}
