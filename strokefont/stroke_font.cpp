#include "strokefont/stroke_font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/gamma.h"
#include "platform/parallel_for.h"
#include "platform/pen.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_coverage.h"
#include "strokefont/stroke_glyph_cache.h"

using plat::COLORREF;
using plat::Pixel;

namespace {

// The engine's constants. The four single-precision ones enter products as
// the float values they are; every product is truncated toward zero.
constexpr float kCellPerPoint = 1.31f;     // glyph cell in pixels per point of size x scale
constexpr float kHalfAdvance = 0.58f;      // advance of a half-width character, share of the em
constexpr float kHalfLineRatio = 0.55f;    // compression of a half-width glyph without curves
constexpr float kHalfCurveRatio = 0.65f;   // compression of a half-width glyph with a curve
constexpr int kLineGap = 10;               // font units added to the em for the line height
constexpr double kSurfaceWidth = 1.2;      // oversampled surface width, share of the line's
constexpr double kSurfaceHeight = 1.2;     // and its height in DrawString
constexpr double kSurfaceHeightBuffered = 1.17;  // its height in DrawStringBuffered

// "ＭＳ ゴシック": the platform font a line is measured with.
constexpr const char* kMeasureFace = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";

constexpr Pixel kWhite = 0xFFFFFF;

// The width of code page 932 text in the measuring font: each character's
// advance, a byte without a meaning the font's missing glyph's.
std::int64_t MeasuredWidth(const plat::FontInstance& f, std::string_view sjis) {
  std::int64_t width = 0;
  std::size_t i = 0;
  while (i < sjis.size()) {
    std::size_t n = 0;
    const char32_t c = plat::cp932::Decode(sjis.data() + i, sjis.size() - i, &n);
    width += f.Advance(c);
    i += n;
  }
  return std::min<std::int64_t>(width, 0x3FFFFFFF);
}

std::int64_t Trunc(std::int64_t v, float k) {
  return static_cast<std::int64_t>(static_cast<double>(v) * static_cast<double>(k));
}
std::int64_t Trunc(std::int64_t v, double k) {
  return static_cast<std::int64_t>(static_cast<double>(v) * k);
}
int ClampInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}
// Font-unit positions stay where the device context can map them.
int ClampUnits(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
}

// One-byte characters and their full-width two-byte counterparts.
struct FullWidthEntry {
  std::uint8_t single;
  std::uint16_t sjis;
};
constexpr FullWidthEntry kFullWidth[] = {
    {0x20, 0x8140},  // 　
    {0x21, 0x8149},  // ！
    {0x22, 0x8168},  // ”
    {0x23, 0x8194},  // ＃
    {0x24, 0x8190},  // ＄
    {0x25, 0x8193},  // ％
    {0x26, 0x8195},  // ＆
    {0x27, 0x8166},  // ’
    {0x28, 0x8169},  // （
    {0x29, 0x816A},  // ）
    {0x2A, 0x8196},  // ＊
    {0x2B, 0x817B},  // ＋
    {0x2C, 0x8143},  // ，
    {0x2D, 0x817C},  // －
    {0x2E, 0x8144},  // ．
    {0x2F, 0x815E},  // ／
    {0x30, 0x824F},  // ０
    {0x31, 0x8250},  // １
    {0x32, 0x8251},  // ２
    {0x33, 0x8252},  // ３
    {0x34, 0x8253},  // ４
    {0x35, 0x8254},  // ５
    {0x36, 0x8255},  // ６
    {0x37, 0x8256},  // ７
    {0x38, 0x8257},  // ８
    {0x39, 0x8258},  // ９
    {0x3A, 0x8146},  // ：
    {0x3B, 0x8147},  // ；
    {0x3C, 0x8183},  // ＜
    {0x3D, 0x8181},  // ＝
    {0x3E, 0x8184},  // ＞
    {0x3F, 0x8148},  // ？
    {0x40, 0x8197},  // ＠
    {0x41, 0x8260},  // Ａ
    {0x42, 0x8261},  // Ｂ
    {0x43, 0x8262},  // Ｃ
    {0x44, 0x8263},  // Ｄ
    {0x45, 0x8264},  // Ｅ
    {0x46, 0x8265},  // Ｆ
    {0x47, 0x8266},  // Ｇ
    {0x48, 0x8267},  // Ｈ
    {0x49, 0x8268},  // Ｉ
    {0x4A, 0x8269},  // Ｊ
    {0x4B, 0x826A},  // Ｋ
    {0x4C, 0x826B},  // Ｌ
    {0x4D, 0x826C},  // Ｍ
    {0x4E, 0x826D},  // Ｎ
    {0x4F, 0x826E},  // Ｏ
    {0x50, 0x826F},  // Ｐ
    {0x51, 0x8270},  // Ｑ
    {0x52, 0x8271},  // Ｒ
    {0x53, 0x8272},  // Ｓ
    {0x54, 0x8273},  // Ｔ
    {0x55, 0x8274},  // Ｕ
    {0x56, 0x8275},  // Ｖ
    {0x57, 0x8276},  // Ｗ
    {0x58, 0x8277},  // Ｘ
    {0x59, 0x8278},  // Ｙ
    {0x5A, 0x8279},  // Ｚ
    {0x5B, 0x816D},  // ［
    {0x5C, 0x818F},  // ￥
    {0x5D, 0x816E},  // ］
    {0x5E, 0x814F},  // ＾
    {0x5F, 0x8151},  // ＿
    {0x60, 0x814D},  // ｀
    {0x61, 0x8281},  // ａ
    {0x62, 0x8282},  // ｂ
    {0x63, 0x8283},  // ｃ
    {0x64, 0x8284},  // ｄ
    {0x65, 0x8285},  // ｅ
    {0x66, 0x8286},  // ｆ
    {0x67, 0x8287},  // ｇ
    {0x68, 0x8288},  // ｈ
    {0x69, 0x8289},  // ｉ
    {0x6A, 0x828A},  // ｊ
    {0x6B, 0x828B},  // ｋ
    {0x6C, 0x828C},  // ｌ
    {0x6D, 0x828D},  // ｍ
    {0x6E, 0x828E},  // ｎ
    {0x6F, 0x828F},  // ｏ
    {0x70, 0x8290},  // ｐ
    {0x71, 0x8291},  // ｑ
    {0x72, 0x8292},  // ｒ
    {0x73, 0x8293},  // ｓ
    {0x74, 0x8294},  // ｔ
    {0x75, 0x8295},  // ｕ
    {0x76, 0x8296},  // ｖ
    {0x77, 0x8297},  // ｗ
    {0x78, 0x8298},  // ｘ
    {0x79, 0x8299},  // ｙ
    {0x7A, 0x829A},  // ｚ
    {0x7B, 0x816F},  // ｛
    {0x7C, 0x8162},  // ｜
    {0x7D, 0x8170},  // ｝
    {0x7E, 0x8160},  // ～
    {0xA1, 0x8142},  // 。
    {0xA4, 0x8141},  // 、
    {0xA5, 0x8145},  // ・
    {0xA6, 0x8392},  // ヲ
    {0xA7, 0x8340},  // ァ
    {0xA8, 0x8342},  // ィ
    {0xA9, 0x8344},  // ゥ
    {0xAA, 0x8346},  // ェ
    {0xAB, 0x8348},  // ォ
    {0xAC, 0x8383},  // ャ
    {0xAD, 0x8385},  // ュ
    {0xAE, 0x8387},  // ョ
    {0xAF, 0x8362},  // ッ
    {0xB0, 0x815B},  // ー
    {0xB1, 0x8341},  // ア
    {0xB2, 0x8343},  // イ
    {0xB3, 0x8345},  // ウ
    {0xB4, 0x8347},  // エ
    {0xB5, 0x8349},  // オ
    {0xB6, 0x834A},  // カ
    {0xB7, 0x834C},  // キ
    {0xB8, 0x834E},  // ク
    {0xB9, 0x8350},  // ケ
    {0xBA, 0x8352},  // コ
    {0xBB, 0x8354},  // サ
    {0xBC, 0x8356},  // シ
    {0xBD, 0x8358},  // ス
    {0xBE, 0x835A},  // セ
    {0xBF, 0x835C},  // ソ
    {0xC0, 0x835E},  // タ
    {0xC1, 0x8360},  // チ
    {0xC2, 0x8363},  // ツ
    {0xC3, 0x8365},  // テ
    {0xC4, 0x8367},  // ト
    {0xC5, 0x8369},  // ナ
    {0xC6, 0x836A},  // ニ
    {0xC7, 0x836B},  // ヌ
    {0xC8, 0x836C},  // ネ
    {0xC9, 0x836D},  // ノ
    {0xCA, 0x836E},  // ハ
    {0xCB, 0x8371},  // ヒ
    {0xCC, 0x8374},  // フ
    {0xCD, 0x8377},  // ヘ
    {0xCE, 0x837A},  // ホ
    {0xCF, 0x837D},  // マ
    {0xD0, 0x837E},  // ミ
    {0xD1, 0x8380},  // ム
    {0xD2, 0x8381},  // メ
    {0xD3, 0x8382},  // モ
    {0xD4, 0x8384},  // ヤ
    {0xD5, 0x8386},  // ユ
    {0xD6, 0x8388},  // ヨ
    {0xD7, 0x8389},  // ラ
    {0xD8, 0x838A},  // リ
    {0xD9, 0x838B},  // ル
    {0xDA, 0x838C},  // レ
    {0xDB, 0x838D},  // ロ
    {0xDC, 0x838F},  // ワ
    {0xDD, 0x8393},  // ン
    {0xDE, 0x814A},  // ゛
    {0xDF, 0x814B},  // ゜
};
static_assert(std::size(kFullWidth) == 156);

// The pen width in font units: em / divisor, less one when the division
// leaves a remainder. A divisor below 1 (a line level of 40 or more, only
// from an option file) draws with the widest pen, divisor 1.
int PenWidth(int em, int divisor) {
  const int d = std::max(divisor, 1);
  return em / d - (em % d != 0 ? 1 : 0);
}

// The sizes of one line: the measuring font's extent and the surface.
struct LineLayout {
  std::string text;        // the working copy, tabs expanded and cut
  std::int64_t cx = 0, cy = 0;
  std::int64_t width = 0, height = 0;  // the oversampled surface
};

}  // namespace

CStrokeFont::~CStrokeFont() { FreeFontData(); }

void CStrokeFont::Attach(const CGlyphSet& set) {
  FreeFontData();
  m_pFontData = &set;
  m_bBorrowedData = 1;
  m_nEm = set.Em();
  m_pCodeIndex = set.CodeIndex();
  m_pBankTable = set.BankTable();
  m_pStrokeBase = set.StrokeData();
  m_pStrokeEnd = set.StrokeData() + set.StrokeDataSize();
  m_pStroke = nullptr;
  m_bGlyphEnd = false;
}

void CStrokeFont::FreeFontData() {
  if (!m_pFontData) return;
  if (!m_bBorrowedData) delete static_cast<const CGlyphSet*>(m_pFontData);
  m_pStroke = nullptr;
  m_pStrokeBase = nullptr;
  m_pCodeIndex = nullptr;
  m_pBankTable = nullptr;
  m_pStrokeEnd = nullptr;
  m_bGlyphEnd = false;
  m_nEm = -1;
  m_pFontData = nullptr;
  m_nDefaultSize = -1;
}

bool CStrokeFont::SelectGlyph(int code) {
  const int row = (code >> 8) & 0xFF, cell = code & 0xFF;
  if (code < 0 || code > 0xFFFF || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
    return false;
  if (!m_pCodeIndex) return false;
  const int n = (row - 0x21) * 94 + (cell - 0x21);
  const unsigned offset = unsigned{m_pCodeIndex[2 * n]} << 8 | m_pCodeIndex[2 * n + 1];
  if (offset == 0 && code != 0x2122) return false;
  if (!m_pBankTable) return false;
  int bank = 0;
  while (bank < kBankCount &&
         (unsigned{m_pBankTable[2 * bank]} << 8 | m_pBankTable[2 * bank + 1]) <= static_cast<unsigned>(n))
    ++bank;
  if (bank == kBankCount) return false;
  m_pStroke = m_pStrokeBase + bank * kBankSize + offset;
  m_bGlyphEnd = false;
  return true;
}

bool CStrokeFont::NextStroke(STROKEREC* pRec) {
  if (!pRec) return false;
  // The cursor never reads outside the stroke data, wherever it points.
  auto inside = [this](std::ptrdiff_t length) {
    return m_pStroke >= m_pStrokeBase && m_pStroke < m_pStrokeEnd &&
           m_pStrokeEnd - m_pStroke >= length;
  };
  if (m_bGlyphEnd || !m_pStroke || !inside(2)) {
    pRec->kind = STROKE_END;
    return true;
  }
  const std::uint8_t* p = m_pStroke;
  const bool top0 = p[0] & 0x80, top1 = p[1] & 0x80;
  *pRec = STROKEREC{};
  pRec->x1 = p[0] & 0x7F;
  pRec->y1 = p[1] & 0x7F;
  if (top0 && !top1) {
    if (!inside(6)) {
      pRec->kind = STROKE_END;
      m_bGlyphEnd = true;
      return true;
    }
    pRec->kind = STROKE_CURVE;
    pRec->x2 = p[2] & 0x7F;
    pRec->y2 = p[3] & 0x7F;
    pRec->x3 = p[4] & 0x7F;
    pRec->y3 = p[5] & 0x7F;
    if (p[4] & 0x80) m_bGlyphEnd = true;
    m_pStroke += 6;
    return true;
  }
  pRec->kind = top1 ? STROKE_LINE : STROKE_MOVE;
  if (top0 && top1) m_bGlyphEnd = true;
  m_pStroke += 2;
  return true;
}

// The glyph cell in pixels for a size in points times an oversampling
// scale: kCellPerPoint pixels a point on a 96 dpi screen, in proportion on
// others, as the platform's point fonts grow with the resolution.
std::int64_t CStrokeFont::CellPixels(int size, int scale) {
  return Trunc(std::int64_t{size} * scale, kCellPerPoint) * plat::ScreenDpiY() / 96;
}

const char* CStrokeFont::MeasureFace() { return kMeasureFace; }

float CStrokeFont::HalfWidthRatio(int code) {
  STROKEREC rec;
  if (SelectGlyph(code)) {
    while (NextStroke(&rec) && rec.kind != STROKE_END)
      if (rec.kind == STROKE_CURVE) return kHalfCurveRatio;
  }
  return kHalfLineRatio;
}

plat::SIZE CStrokeFont::DrawGlyph(plat::DC* pMemDC, int x, int y, int code, int size, int scale,
                                  bool bHalfWidth) {
  if (!pMemDC || !m_pFontData) return plat::SIZE{};
  const int em = m_nEm;
  const std::int64_t cell = CellPixels(size, scale);
  const plat::SIZE result{bHalfWidth ? static_cast<int>(Trunc(em, kHalfAdvance)) : em, em + kLineGap};
  // A cell below one pixel shows nothing (a size of 0 or less).
  if (cell < 1) return result;

  // The glyph mapping: one font unit is cell / em pixels from the origin.
  pMemDC->SetMapMode(plat::MM_ISOTROPIC);
  pMemDC->SetWindowOrg(0, 0);
  pMemDC->SetWindowExt(em, em);
  pMemDC->SetViewportExt(ClampInt(cell), ClampInt(cell));
  // Clear the cell: em x em font units from the pen position.
  pMemDC->FillRect(plat::RECT{x, y, ClampUnits(std::int64_t{x} + em), ClampUnits(std::int64_t{y} + em)},
                   plat::Brush{0xFFFFFF});

  const plat::Pen oldPen = pMemDC->SelectPen(plat::Pen{plat::PS_SOLID, PenWidth(em, m_nPenDivisor), 0});

  const float ratio = bHalfWidth ? HalfWidthRatio(code) : kHalfLineRatio;
  STROKEREC rec;
  if (SelectGlyph(code)) {
    auto at = [&](int px, int py) {
      return plat::POINT{ClampUnits(std::int64_t{x} + px), ClampUnits(std::int64_t{y} + em - py)};
    };
    while (NextStroke(&rec) && rec.kind != STROKE_END) {
      if (bHalfWidth) {
        rec.x1 = static_cast<int>(Trunc(rec.x1, ratio));
        rec.x2 = static_cast<int>(Trunc(rec.x2, ratio));
        rec.x3 = static_cast<int>(Trunc(rec.x3, ratio));
      }
      const plat::POINT p1 = at(rec.x1, rec.y1);
      switch (rec.kind) {
        case STROKE_MOVE:
          pMemDC->MoveTo(p1.x, p1.y);
          break;
        case STROKE_LINE:
          pMemDC->LineTo(p1.x, p1.y);
          break;
        case STROKE_CURVE: {
          const plat::POINT curve[3] = {p1, at(rec.x2, rec.y2), at(rec.x3, rec.y3)};
          pMemDC->PolyBezierTo(curve, 3);
          break;
        }
        default:
          break;
      }
    }
  }
  pMemDC->SelectPen(oldPen);
  return result;
}

std::string CStrokeFont::TextOf(std::string_view utf8) { return plat::cp932::FromUtf8Replacing(utf8, kUnheld); }

int CStrokeFont::CountLines(std::string_view text) const {
  if (text.data() == nullptr) return 0;
  if (!m_bMultiLine) return 1;
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (plat::cp932::IsLeadByte(b)) {
      ++i;
    } else if (b == '\n') {
      ++lines;
    }
  }
  return lines;
}

std::string CStrokeFont::ExpandTabs(std::string_view text) const {
  return plat::cp932::ExpandTabs(text, m_nTabWidth);
}

std::string CStrokeFont::ToFullWidth(std::string_view character) {
  if (character.empty()) return {};
  const auto b = static_cast<std::uint8_t>(character[0]);
  for (const FullWidthEntry& e : kFullWidth) {
    if (e.single == b) return std::string{static_cast<char>(e.sjis >> 8), static_cast<char>(e.sjis & 0xFF)};
  }
  return {};
}

int CStrokeFont::DrawString(plat::DC* pDC, int x, int y, int width, int height,
                            std::string_view line, int size, int scale) {
  return Draw(pDC, x, y, width, height, line, size, scale, false, false);
}

int CStrokeFont::DrawStringBuffered(plat::DC* pDC, int x, int y, int width, int height,
                                    std::string_view line, int size, int scale) {
  return Draw(pDC, x, y, width, height, line, size, scale, true, false);
}

int CStrokeFont::DrawStringReference(plat::DC* pDC, int x, int y, int width, int height,
                                     std::string_view line, int size, int scale) {
  return Draw(pDC, x, y, width, height, line, size, scale, false, true);
}

int CStrokeFont::DrawStringBufferedReference(plat::DC* pDC, int x, int y, int width, int height,
                                             std::string_view line, int size, int scale) {
  return Draw(pDC, x, y, width, height, line, size, scale, true, true);
}

bool CStrokeFont::Layout(std::string_view line, int size, int scale, bool buffered,
                         LineLayout* out) const {
  *out = LineLayout{};
  if (!m_pFontData) return false;
  if (size == -1) size = m_nDefaultSize;
  if (scale < 1) return false;
  const std::string expanded = ExpandTabs(line);

  // The line measured in the platform font at the oversampled size.
  plat::Font measure;
  if (!measure.CreatePointFont(ClampInt(std::int64_t{size} * scale * 10), kMeasureFace)) return false;
  const plat::FontInstance* f = measure.instance();
  const std::int64_t cx = MeasuredWidth(*f, expanded), cy = f->metrics().tmHeight;

  // The working copy: at most kLineBufferSize - 1 bytes, never ending inside
  // a two-byte character.
  std::string work = expanded.substr(0, kLineBufferSize - 1);
  if (work.size() < expanded.size()) {
    std::size_t i = 0, end = 0;
    while (i < work.size()) {
      end = i;
      i += plat::cp932::IsRuntimeLeadByte(static_cast<std::uint8_t>(work[i])) ? 2 : 1;
    }
    if (i > work.size()) work.resize(end);
  }

  // The pen moves by the advance of the glyph just placed. A carriage
  // return brings it back to the line's start. Any other one-byte character
  // without a full-width counterpart places nothing and moves the pen by
  // the width the measuring font gives it, in font units: a control
  // character, which the font gives no width, takes no room.
  const std::int64_t cell = CellPixels(size, scale);
  const std::int64_t fullAdvance = m_nEm, halfAdvance = Trunc(m_nEm, kHalfAdvance);
  auto measuredAdvance = [&](char c) -> std::int64_t {
    if (cell < 1 || m_nEm < 1) return 0;
    return std::int64_t{MeasuredWidth(*f, std::string_view(&c, 1))} * m_nEm / cell;
  };
  std::int64_t px = 0;
  for (std::size_t i = 0; i < work.size();) {
    const auto b = static_cast<std::uint8_t>(work[i]);
    if (plat::cp932::IsRuntimeLeadByte(b)) {
      const unsigned sjis = i + 1 < work.size() ? (unsigned{b} << 8 | static_cast<std::uint8_t>(work[i + 1])) : 0;
      i += 2;
      out->glyphs.push_back(PlacedGlyph{static_cast<int>(plat::cp932::SjisToJis(sjis)), sjis, px, false});
      px += fullAdvance;
      continue;
    }
    const std::string s = ToFullWidth(work.substr(i, 1));
    ++i;
    if (!s.empty()) {
      const unsigned sjis = unsigned{static_cast<std::uint8_t>(s[0])} << 8 | static_cast<std::uint8_t>(s[1]);
      out->glyphs.push_back(PlacedGlyph{static_cast<int>(plat::cp932::SjisToJis(sjis)), sjis, px, true});
      px += halfAdvance;
    } else if (b == '\r') {
      px = 0;
    } else {
      px += measuredAdvance(static_cast<char>(b));
    }
  }

  // The oversampled surface, W x H samples: the measured line with room to
  // spare, and at least every placed glyph's cell (em x em font units from
  // its pen), so that no glyph the walk places is cut off.
  std::int64_t W = Trunc(cx, kSurfaceWidth);
  std::int64_t H = Trunc(cy, buffered ? kSurfaceHeightBuffered : kSurfaceHeight);
  if (m_nEm >= 1 && !out->glyphs.empty()) {
    std::int64_t right = 0;
    for (const PlacedGlyph& g : out->glyphs) right = std::max(right, g.pen + m_nEm);
    W = std::max(W, (right * cell + m_nEm - 1) / m_nEm);
    H = std::max(H, cell);
  }
  if (W <= 0 || H <= 0 || W > INT_MAX || H > INT_MAX) {
    out->glyphs.clear();
    return false;
  }
  out->cell = cell;
  out->scale = scale;
  out->surfaceWidth = W;
  out->surfaceHeight = H;
  return true;
}

// Coordinates: (x, y), (ox, oy) are output pixels; bx, by index blocks of
// the oversampled surface, whose samples are (bx * scale .., by * scale ..);
// px, py are the pen in font units.
CStrokeGlyphEntry CStrokeFont::RecordGlyph(CStrokeFont& font, std::int64_t px, std::int64_t py, int code,
                                           int size, int scale, bool half) {
  CStrokeCoverage recorder(0x3FFFFFFF, 0x3FFFFFFF);
  plat::MemoryDC dc;
  dc.SelectSink(&recorder, plat::RECT{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
  font.DrawGlyph(&dc, static_cast<int>(px), static_cast<int>(py), code, size, scale, half);
  return CStrokeGlyphEntry{recorder.TakeRecording(), px * CellPixels(size, scale) / font.m_nEm};
}

void CStrokeFont::RecordGlyphs(const std::vector<PendingGlyph>& pending, int size, int scale) {
  // A thread costs about as much as a small glyph: more than one glyph a
  // thread, and no more threads than cores.
  const std::size_t threads = std::min({plat::UsableCores(), pending.size() / 2, kMaxRecordThreads});
  if (threads < 2) return;  // the drawing records them as it goes
  // Each slot but the caller's has a font of its own (the glyph cursor is
  // per font) on the same glyph set.
  std::vector<std::unique_ptr<CStrokeFont>> fonts(threads);
  for (std::size_t slot = 1; slot < threads; ++slot) {
    fonts[slot] = std::make_unique<CStrokeFont>();
    fonts[slot]->Attach(*static_cast<const CGlyphSet*>(m_pFontData));
    fonts[slot]->m_nPenDivisor = m_nPenDivisor;
  }
  plat::ParallelFor(pending.size(), threads, [&](std::size_t slot, std::size_t i) {
    CStrokeFont& font = slot == 0 ? *this : *fonts[slot];
    const PendingGlyph& g = pending[i];
    CStrokeGlyphCache::Keep(g.key, RecordGlyph(font, g.px, g.py, g.code, size, scale, g.half));
  });
}

int CStrokeFont::Draw(plat::DC* pDC, int x, int y, int width, int height, std::string_view line,
                      int size, int scale, bool buffered, bool plain) {
  if (!pDC || !m_pFontData) return 0;
  if (size == -1) size = m_nDefaultSize;
  if (scale < 1) return 0;
  const COLORREF back = pDC->GetBkColor();
  const COLORREF text = pDC->GetTextColor();
  const bool transparent = pDC->GetBkMode() == plat::TRANSPARENT;

  plat::MemoryDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return 0;
  LineLayout layout;
  if (!Layout(line, size, scale, buffered, &layout)) return 0;
  // The oversampled surface, W x H samples.
  const std::int64_t W = layout.surfaceWidth;
  const std::int64_t H = layout.surfaceHeight;

  // The blocks that can reach the output: DrawString skips negative x and
  // stops a row at x + width; the buffered surface is width x height.
  const std::int64_t blockCols = (W + scale - 1) / scale, blockRows = (H + scale - 1) / scale;
  // DrawString also drops rows above the output and ends at height + 2 (an
  // output coordinate, not an offset from y).
  const std::int64_t stopY = std::int64_t{height} + 2;
  const std::int64_t bxBegin = buffered ? 0 : std::max<std::int64_t>(0, -std::int64_t{x});
  const std::int64_t bxEnd = std::min<std::int64_t>(blockCols, std::max(width, 0));
  const std::int64_t byBegin = buffered ? 0 : std::max<std::int64_t>(0, -std::int64_t{y});
  const std::int64_t byEnd = buffered ? std::min<std::int64_t>({blockRows, std::max(height, 0), stopY})
                                      : std::min<std::int64_t>(blockRows, stopY - y);

  std::unique_ptr<plat::Bitmap> surface;
  std::unique_ptr<CStrokeCoverage> coverage;
  if (plain) {
    surface = plat::Bitmap::Create(static_cast<int>(W), static_cast<int>(H));
    if (!surface) return 0;
    mem.SelectBitmap(surface.get());
    std::fill(surface->bits(), surface->bits() + W * H, kWhite);
  } else {
    coverage = std::make_unique<CStrokeCoverage>(W, H);
    mem.SelectSink(coverage.get(), plat::RECT{0, 0, static_cast<int>(W), static_cast<int>(H)});
    // Only the samples of those blocks are kept, and a pixel more around
    // them: the rasteriser treats the edge of its clip like the edge of the
    // surface (a drop-out beyond it moves onto it), so the margin keeps
    // every kept sample exactly as on the whole surface.
    const plat::RECT kept{ClampUnits(bxBegin * scale - 1), ClampUnits(byBegin * scale - 1),
                          ClampUnits(bxEnd * scale + 1), ClampUnits(byEnd * scale + 1)};
    mem.SelectClipRgn(&kept);
  }

  // Glyphs that cannot touch the blocks the output takes are not drawn (the
  // plain form draws them all).
  const std::int64_t cell = CellPixels(size, scale);
  const std::int64_t reach = std::max(m_nEm, 128) + PenWidth(m_nEm, m_nPenDivisor) + 1;
  auto outside = [&](std::int64_t px) {
    if (plain || cell < 1 || m_nEm < 1) return false;
    const std::int64_t left = (px - reach) * cell / m_nEm - 2;
    const std::int64_t right = (px + reach) * cell / m_nEm + 2;
    return left >= bxEnd * scale || right < bxBegin * scale;
  };
  // Glyphs drawn before, at the same phase within a pixel, are replayed
  // from the cache: glyphs whose strokes all rasterise whole and whose
  // points all lie at or right of and below the line's origin (an em of at
  // least 127 keeps every y there), where moving by whole pixels moves the
  // pixels and nothing else.
  const int pen = PenWidth(m_nEm, m_nPenDivisor);
  const double side = m_nEm < 1 ? 0.0 : (127.0 + pen) * static_cast<double>(cell) / m_nEm + 4.0;
  const bool cached = !plain && cell >= 1 && m_nEm >= 127 && side * side <= static_cast<double>(plat::kMaxWholeStrokePixels);
  const std::uint64_t setId = static_cast<const CGlyphSet*>(m_pFontData)->Id();
  auto keyOf = [&](std::int64_t px, std::int64_t py, int code, bool half) {
    const std::int64_t em = m_nEm;
    return CStrokeGlyphKey{setId, code, half, cell, m_nEm, pen, px * cell * 64 % (em * 64), static_cast<int>(py)};
  };
  auto replayed = [&](std::int64_t px) { return cached && !outside(px) && px >= 0 && px <= 0x3FFFFFFF; };
  auto draw = [&](std::int64_t px, std::int64_t py, int code, bool half) {
    if (outside(px)) return;
    if (!replayed(px)) {
      DrawGlyph(&mem, ClampUnits(px), ClampUnits(py), code, size, scale, half);
      return;
    }
    const CStrokeGlyphKey key = keyOf(px, py, code, half);
    const std::int64_t originX = px * cell / m_nEm;
    CStrokeGlyphEntry entry;
    if (!CStrokeGlyphCache::Find(key, entry)) {
      entry = RecordGlyph(*this, px, py, code, size, scale, half);
      CStrokeGlyphCache::Keep(key, entry);
    }
    coverage->Add(entry.recording, static_cast<int>(originX - entry.originX));
  };

  const std::int64_t py = 0;
  // Glyphs not drawn before are rasterised first, spread over the
  // processor's cores; the walk then replays them all.
  if (cached) {
    std::vector<PendingGlyph> pending;
    std::set<CStrokeGlyphKey> seen;
    for (const PlacedGlyph& g : layout.glyphs) {
      if (!replayed(g.pen)) continue;
      const CStrokeGlyphKey key = keyOf(g.pen, py, g.code, g.halfWidth);
      CStrokeGlyphEntry entry;
      if (seen.insert(key).second && !CStrokeGlyphCache::Find(key, entry))
        pending.push_back(PendingGlyph{key, g.pen, py, g.code, g.halfWidth});
    }
    RecordGlyphs(pending, size, scale);
  }
  for (const PlacedGlyph& g : layout.glyphs) draw(g.pen, py, g.code, g.halfWidth);
  mem.SelectSink(nullptr, plat::RECT{});
  mem.SelectBitmap(nullptr);

  // Ink samples of blocks bxBegin .. bxBegin + counts.size() - 1 of a block row.
  auto countRow = [&](std::int64_t by, std::vector<std::uint32_t>& counts) {
    if (coverage) {
      coverage->CountRow(by, bxBegin, scale, counts);
      return;
    }
    const std::int64_t sy0 = by * scale, sy1 = std::min<std::int64_t>(sy0 + scale, H);
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const std::int64_t sx0 = (bxBegin + static_cast<std::int64_t>(k)) * scale;
      const std::int64_t sx1 = std::min<std::int64_t>(sx0 + scale, W);
      std::uint32_t ink = 0;
      for (std::int64_t sy = sy0; sy < sy1; ++sy)
        for (std::int64_t sx = sx0; sx < sx1; ++sx) ink += surface->row(static_cast<int>(sy))[sx] == 0;
      counts[k] = ink;
    }
  };
  // The colour of a block; false leaves the output pixel as it is.
  const std::int64_t samples = std::int64_t{scale} * scale;
  const plat::GammaCurve* curve = plat::GammaCurve::For(m_nGamma);
  auto colourOf = [&](std::uint32_t count, COLORREF& c) {
    const std::int64_t g = std::int64_t{count} * 100 / samples;
    if (g == 0) {
      c = back;
      return !transparent;
    }
    if (g >= 100) {
      c = text;
      return true;
    }
    const std::int64_t alpha = g * 255 / 100;
    c = alpha >= 255 ? text
        : curve      ? curve->Mix(back, text, static_cast<unsigned>(alpha))
                     : plat::BlendColor(back, text, static_cast<std::uint32_t>(alpha));
    return true;
  };

  std::vector<std::uint32_t> counts(static_cast<std::size_t>(std::max<std::int64_t>(bxEnd - bxBegin, 0)));
  if (!buffered) {
    if (!transparent) pDC->FillSolidRect(x, y, width, height, back);
    for (std::int64_t by = byBegin; by < byEnd && !counts.empty(); ++by) {
      const std::int64_t oy = std::int64_t{y} + by;
      countRow(by, counts);
      for (std::size_t k = 0; k < counts.size(); ++k) {
        COLORREF c;
        if (colourOf(counts[k], c))
          pDC->SetPixelV(ClampInt(x + bxBegin + static_cast<std::int64_t>(k)), static_cast<int>(oy), c);
      }
    }
  } else {
    auto out = plat::Bitmap::Create(width, height);
    if (!out) return 0;
    if (!transparent) {
      pDC->FillSolidRect(x, y, width, height, back);
      std::fill(out->bits(), out->bits() + std::int64_t{width} * height, plat::SwapRedBlue(back));
    }
    for (std::int64_t by = byBegin; by < byEnd && !counts.empty(); ++by) {
      countRow(by, counts);
      plat::Pixel* row = out->row(static_cast<int>(by));
      for (std::size_t k = 0; k < counts.size(); ++k) {
        COLORREF c;
        if (colourOf(counts[k], c)) row[k] = plat::SwapRedBlue(c);
      }
    }
    plat::MemoryDC src;
    src.CreateCompatibleDC(pDC);
    src.SelectBitmap(out.get());
    pDC->SetMapMode(plat::MM_TEXT);
    pDC->BitBlt(x, y, out->width(), out->height(), &src, 0, 0, plat::SRCCOPY);
  }
  return static_cast<int>(H / scale);
}
