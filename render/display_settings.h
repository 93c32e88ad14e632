// The display settings block shared by the text display and the WaterProof
// renderer, with the operations that fill it and the text layout helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/types.h"
#include "platform/ui_language.h"
#include "render/picture.h"
#include "strokefont/stroke_font.h"

// Rendering modes of m_nAntiType.
constexpr int kModePlain = 0;
constexpr int kModeTypeI = 1;
constexpr int kModeTypeII = 2;
constexpr int kModeTypeIII = 3;
constexpr int kModeOff = 99;  // anti-aliasing switched off
constexpr int kModeFreeTypeGray = 4;  // FreeType's grayscale anti-aliasing
constexpr int kModeFreeTypeLcd = 5;   // FreeType's LCD subpixel anti-aliasing

// The LCD subpixels' orders of m_nLcdOrder: red first or blue first, in
// rows (left to right) or in columns (top to bottom).
constexpr int kLcdOrderRgb = 0;
constexpr int kLcdOrderBgr = 1;
constexpr int kLcdOrderVerticalRgb = 2;
constexpr int kLcdOrderVerticalBgr = 3;

// The face name that selects the built-in stroke font (code page 932 of
// "*ストロークフォント*").
extern const std::string kStrokeFontFace;
// The stroke font's entry as the font list shows it in a language of the
// interface (code page 932): its face name, or "*Stroke Font*" in English.
// What the face is stored as never changes with the language.
std::string StrokeFontShownName(plat::UiLanguage language);

// The display's frame colour (COLORREF).
constexpr plat::COLORREF kFrameColour = 0xB99D7F;

// What a display draws, as one value: the text, the face and size, the
// colours and every setting of the anti-aliasing. A settings record becomes
// one of these (settings/apply_option.h), and a display takes it whole
// (CDisplaySettings::SetValues).
struct DisplayValues {
  int m_nAntiType = kModePlain;
  int m_nSikiiLevel = 0x24000;
  std::string m_strFontFace;    // code page 932
  int m_nFontSize = 0;          // tenths of a point
  plat::COLORREF m_clrText = 0;
  plat::COLORREF m_clrBack = 0xFFAAAD;
  int m_nRangeType = 0;
  int m_nGraLevel = 10;
  int m_nWinOptimize = 0;
  int m_nAbstRange = 1;
  int m_nAfterDraw = 0;
  int m_nOverType = 2;
  std::string m_strText;        // UTF-8; a display holds it with its tabs expanded
  int m_nStrokePenDivisor = 20;
  int m_nHinting = 0;        // plat::GlyphRendering's hinting modes, 0 each mode's own
  int m_nGamma = 100;        // blending in light at gamma / 100; 100 the one colour blend
  int m_nLcdOrder = 0;       // kLcdOrder...
  int m_nLcdFilter = 0;      // plat::GlyphRendering's LCD filters
  int m_nStemDarkening = 0;  // 1: FreeType's stem darkening in the FreeType modes
  std::string m_strFontStyle;   // code page 932: the style of the face's family; empty: the face the name finds
  std::string m_strVariation;   // the variable axes set, as ParseVariation reads them; empty: none
  int m_nLayout = 0;         // 1: lines shaped by HarfBuzz (GlyphRendering::shaped); any other, one advance per character

  friend bool operator==(const DisplayValues&, const DisplayValues&) = default;
};

class CDisplaySettings : public DisplayValues {
 public:
  explicit CDisplaySettings(int fontSize);
  virtual ~CDisplaySettings() = default;
  CDisplaySettings(const CDisplaySettings&) = delete;
  CDisplaySettings& operator=(const CDisplaySettings&) = delete;

  // Takes every value at once: the text through SetDrawText, the face,
  // style and size through SetDrawFont (which keeps the old ones when the
  // new face cannot be made), the rest as they are.
  void SetValues(const DisplayValues& values);
  const DisplayValues& Values() const { return *this; }

  // face is code page 932; size in tenths of a point; the font has the
  // style FontStyle() gives. False when the face cannot be made into a
  // font: face and size then keep their values and there is no TrueType
  // font until the next successful call.
  bool SetDrawFont(std::string_view face, int size);
  // A null text (default string_view) changes nothing; the text is UTF-8,
  // its tabs expanded (plat::utf8::ExpandTabs).
  void SetDrawText(std::string_view text);
  // The code page 932 rule: each tab that is a character of its own (not
  // the second byte of a two-byte character) becomes m_nTabWidth spaces.
  std::string ExpandTabs(std::string_view text) const;
  std::string GetFontFace() const { return m_strFontFace; }
  // The style and axes the fonts are made with (m_strFontStyle,
  // m_strVariation).
  plat::FaceStyle FontStyle() const;

  // How the platform's text is hinted (the plain text, the text the
  // filters work on, TYPE III's large text): bilevel, with m_nHinting,
  // shaped when m_nLayout is 1 (as FreeTypeRendering).
  plat::GlyphRendering TextRendering() const;
  // How the FreeType modes render: grayscale, or LCD in the rows or
  // columns m_nLcdOrder says, with m_nHinting, m_nLcdFilter and
  // m_nStemDarkening. Grayscale for any mode but kModeFreeTypeLcd.
  plat::GlyphRendering FreeTypeRendering() const;
  // Whether the LCD subpixels are blue first (m_nLcdOrder 1 or 3).
  bool LcdBlueFirst() const { return m_nLcdOrder == kLcdOrderBgr || m_nLcdOrder == kLcdOrderVerticalBgr; }
  static bool IsFreeTypeMode(int mode) { return mode == kModeFreeTypeGray || mode == kModeFreeTypeLcd; }

  // The oversampling factor 2^(m_nOverType + 1). Indexes outside 0..5 (only
  // an option file makes them) are brought to the nearest factor the
  // renderers can use: 1 for -1 and below, 64 for 5 and above.
  int OversamplingFactor() const { return OversamplingFactor(m_nOverType); }
  // The factor an over-type index stands for.
  static int OversamplingFactor(int overType);

  // The line rules of code page 932 text (the stroke font's, CStrokeFont::TextOf):
  // index of the first line feed at or after start, stepping over the
  // second byte of two-byte characters; -1 when there is none.
  static int FindLineFeed(std::string_view text, int start);
  // Cuts the next line off `remaining`: up to its first line feed, which
  // goes with it, or all of it.
  static std::string_view TakeLine(std::string_view& remaining);
  // 0 for a null text, else 1 + the number of line feeds.
  static int CountTextLines(std::string_view text);

  // The stroke font's line loops: each line of text (split at line feeds,
  // CountLines of the font many) drawn with DrawString, or DrawStringBuffered,
  // at (x, cy), cy moving down by the line's height + 2. Stops at a line
  // whose top is at or below y + height. The height of the last line drawn,
  // 0 if none.
  static int DrawStrokeLines(CStrokeFont& font, plat::DC* pDC, int x, int y, int width,
                             int height, std::string_view text, int size, int factor);
  static int DrawStrokeLinesBuffered(CStrokeFont& font, plat::DC* pDC, int x, int y, int width,
                                     int height, std::string_view text, int size, int factor);

  plat::Font m_font;
  CPicture m_picture;
  bool m_bMultiLine = true;
  int m_nTabWidth = 8;
  CStrokeFont m_strokeFont;
  int m_bStrokeFont = 0;
};
