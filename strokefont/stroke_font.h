// The built-in vector stroke font engine. For now it carries the settings its
// owners hand it; glyph loading and drawing come with the engine itself.
#pragma once

#include <cstdint>

class CStrokeFont {
 public:
  CStrokeFont() = default;
  CStrokeFont(const CStrokeFont&) = delete;
  CStrokeFont& operator=(const CStrokeFont&) = delete;
  virtual ~CStrokeFont() { FreeFontData(); }

  void FreeFontData() {}

  std::int32_t m_nDefaultSize = 10;  // size used when a caller passes -1
  std::int32_t m_nPenDivisor = 20;   // pen width = em / divisor
  bool m_bMultiLine = true;          // line feeds separate lines
  std::int32_t m_nTabWidth = 8;
};
