// The built-in vector stroke font: glyphs of JIS X 0208 made of moves,
// straight lines and cubic Béziers on a 0..127 design grid, drawn with a
// thick pen into an oversampled surface and reduced to output pixels by the
// share of ink in each block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"
#include "platform/types.h"
#include "strokefont/stroke_glyph_cache.h"

class CGlyphSet;

// Record kinds of a decoded stroke.
constexpr std::int32_t STROKE_MOVE = 0;
constexpr std::int32_t STROKE_LINE = 1;
constexpr std::int32_t STROKE_CURVE = 2;
constexpr std::int32_t STROKE_END = 3;

// One decoded stroke record. Move and line fill x1, y1 only; a curve runs
// from the current point through the controls (x1, y1), (x2, y2) to (x3, y3).
// y grows upwards from the bottom of the design square.
struct STROKEREC {
  std::int32_t kind = STROKE_END;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

class CStrokeFont {
 public:
  // Bytes of the working copy of one line, terminator included.
  static constexpr int kLineBufferSize = 10000;
  // Banks of stroke data: glyph starts are offsets within 64 KiB banks.
  static constexpr int kBankCount = 16;
  static constexpr std::int64_t kBankSize = 65536;
  static constexpr int kCodeIndexEntries = 94 * 94;

  CStrokeFont() = default;
  CStrokeFont(const CStrokeFont&) = delete;
  CStrokeFont& operator=(const CStrokeFont&) = delete;
  virtual ~CStrokeFont();

  // Attaches a validated glyph set without owning it (m_bBorrowedData): the
  // set must outlive this font or the next FreeFontData. Replaces any data
  // attached before.
  void Attach(const CGlyphSet& set);
  bool HasGlyphData() const { return m_pFontData != nullptr; }

  // A UTF-8 text in the code page 932 the stroke font reads: each character
  // the code page cannot hold becomes kUnheld, a two-byte code that no
  // glyph has (drawn as nothing, an em wide, as any character the glyph set
  // lacks).
  static std::string TextOf(std::string_view utf8);
  static constexpr std::string_view kUnheld = "\x81\x7F";

  // One line of text (code page 932) into pDC at (x, y) within the area
  // width x height; size in points (-1: m_nDefaultSize), scale the
  // oversampling factor (1 = no anti-aliasing). The height of the line in
  // output pixels, 0 when nothing could be drawn. Colours and the background
  // mode are read from pDC. Each output pixel is written straight into pDC.
  int DrawString(plat::DC* pDC, int x, int y, int width, int height, std::string_view line,
                 int size, int scale);
  // The same, composing the output in a width x height surface copied to
  // pDC at (x, y) in one block.
  int DrawStringBuffered(plat::DC* pDC, int x, int y, int width, int height,
                         std::string_view line, int size, int scale);

  // The plain forms: the whole oversampled surface at once, as a memory
  // device context holding it. They define the pixels the forms above
  // produce with bounded memory, and fail (0) where that surface cannot be
  // made.
  int DrawStringReference(plat::DC* pDC, int x, int y, int width, int height,
                          std::string_view line, int size, int scale);
  int DrawStringBufferedReference(plat::DC* pDC, int x, int y, int width, int height,
                                  std::string_view line, int size, int scale);

  // One glyph into pMemDC with the pen at (x, y) in font units. Returns the
  // advance (cx) and line height (cy) in font units; (0, 0) without a DC or
  // glyph data. Leaves pMemDC in the glyph mapping (MM_ISOTROPIC).
  plat::SIZE DrawGlyph(plat::DC* pMemDC, int x, int y, int code, int size, int scale,
                       bool bHalfWidth);

  // What Draw makes of a line: the oversampled surface and where each glyph
  // goes on it. Pens are in font units from the line's left edge (one em is
  // `cell` samples of the surface, `scale` samples an output pixel); the
  // top of every glyph's em square is the top of the surface.
  struct PlacedGlyph {
    int code = 0;         // JIS X 0208
    unsigned sjis = 0;    // the same character in Shift_JIS (lead byte << 8 | trail byte)
    std::int64_t pen = 0;
    bool halfWidth = false;  // a one-byte character: its full-width glyph compressed
  };
  struct LineLayout {
    std::int64_t cell = 0;
    int scale = 1;
    std::int64_t surfaceWidth = 0, surfaceHeight = 0;  // in samples
    std::vector<PlacedGlyph> glyphs;
    // The line's height in output pixels: what DrawString answers.
    int Height() const { return static_cast<int>(surfaceHeight / scale); }
  };
  // The layout of a line as DrawString (or, buffered, DrawStringBuffered)
  // draws it; size and scale as theirs. A one-byte character without a
  // glyph moves the pen by the width the measuring font gives it (a control
  // character none), a carriage return back to the start; the surface
  // holds the cell of every glyph placed. False where they draw nothing: no
  // glyph data, scale below 1, no measuring font or an empty surface.
  bool Layout(std::string_view line, int size, int scale, bool buffered, LineLayout* out) const;
  // The glyph cell in surface samples for a size in points and a scale.
  static std::int64_t CellPixels(int size, int scale);
  // How much narrower than its full-width glyph a one-byte character is
  // drawn: 0.55, or 0.65 when the glyph has a curve. Moves the cursor.
  float HalfWidthRatio(int code);
  // The platform face a line is measured with (code page 932).
  static const char* MeasureFace();

  // Places the stroke cursor on the first record of a JIS X 0208 code's
  // glyph; false (cursor unchanged) when the code has no glyph.
  bool SelectGlyph(int code);
  // Reads the record under the cursor; STROKE_END once the glyph's last
  // record has been read. False only for a null pointer.
  bool NextStroke(STROKEREC* pRec);

  // 0 for a null text; 1 when m_bMultiLine is off; else 1 + the single-byte
  // line feeds.
  int CountLines(std::string_view text) const;
  // Each single-byte tab becomes m_nTabWidth spaces.
  std::string ExpandTabs(std::string_view text) const;
  // The full-width two-byte counterpart of a one-byte character (its first
  // byte), or empty when there is none.
  static std::string ToFullWidth(std::string_view character);

  // Lets go of the glyph data (frees it unless borrowed) and clears the
  // cursor; m_nEm becomes -1 and m_nDefaultSize -1. Nothing without data.
  void FreeFontData();

  // The stroke cursor and the glyph tables; null without glyph data.
  const std::uint8_t* m_pStroke = nullptr;
  const std::uint8_t* m_pStrokeBase = nullptr;
  const std::uint8_t* m_pCodeIndex = nullptr;
  const std::uint8_t* m_pBankTable = nullptr;
  bool m_bGlyphEnd = false;
  std::int32_t m_nEm = -1;
  const void* m_pFontData = nullptr;
  std::int32_t m_nDefaultSize = 10;
  std::int32_t m_bBorrowedData = 0;
  std::int32_t m_nPenDivisor = 20;
  // Anti-aliased pixels blend at this gamma, in hundredths (platform/gamma.h).
  std::int32_t m_nGamma = 100;
  bool m_bMultiLine = true;
  std::int32_t m_nTabWidth = 8;

 private:
  int Draw(plat::DC* pDC, int x, int y, int width, int height, std::string_view line, int size,
           int scale, bool buffered, bool plain);

  // A glyph a line needs that no earlier line drew: its key and pen position.
  struct PendingGlyph {
    CStrokeGlyphKey key;
    std::int64_t px, py;
    int code;
    bool half;
  };
  static constexpr std::size_t kMaxRecordThreads = 8;
  // A glyph's strokes at the pen position, recorded by font.
  static CStrokeGlyphEntry RecordGlyph(CStrokeFont& font, std::int64_t px, std::int64_t py, int code,
                                       int size, int scale, bool half);
  // Records the pending glyphs into the glyph cache on several threads;
  // nothing when too few to be worth one.
  void RecordGlyphs(const std::vector<PendingGlyph>& pending, int size, int scale);

  // One past the last byte of stroke data: the cursor never reads there.
  const std::uint8_t* m_pStrokeEnd = nullptr;
};
