#include "waterproof/wave_proof.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gamma.h"
#include "platform/utf8.h"
#include "render/antialias.h"
#include "render/freetype_text.h"
#include "render/ink_blocks.h"

using plat::COLORREF;

namespace {

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The waterfall's pixel measures (margin, label column, gaps) are those of a
// 96 dpi screen; at a higher resolution they grow with it, as the text does,
// so that labels keep their room.
int Px(int pixels) { return ClampToInt((std::int64_t{pixels} * plat::ScreenDpiY() + 48) / 96); }

// v / 2 rounded toward minus infinity.
int FloorHalf(std::int64_t v) { return ClampToInt(v >= 0 ? v / 2 : -((-v + 1) / 2)); }

// Whether a line at y of height h, with its label at labelY of height
// labelH, lies wholly above the window. A line's ink may reach beyond its
// height (an oversampled line's last partial row, a glyph beyond the
// font's ascent or descent): a line counts as above only when its height
// twice over, and its label's, end above the top.
bool Above(std::int64_t y, std::int64_t h, std::int64_t labelY, std::int64_t labelH) {
  return y + 2 * h + 2 <= 0 && labelY + 2 * labelH + 2 <= 0;
}

// A line's size label: "%02d" of its size in whole points.
std::string SizeLabel(int points) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", points);
  return text;
}

// The colour of a block with `count` ink samples of `samples`; false when
// the block has no ink.
bool BlockColour(std::uint32_t count, std::int64_t samples, COLORREF back, COLORREF text,
                 const plat::GammaCurve* curve, COLORREF& colour) {
  const std::int64_t g = std::int64_t{count} * 100 / samples;
  if (g == 0) return false;
  if (g >= 100) {
    colour = text;
    return true;
  }
  const std::int64_t alpha = g * 255 / 100;
  colour = alpha >= 255 ? text
           : curve      ? curve->Mix(back, text, static_cast<unsigned>(alpha))
                        : plat::BlendColor(back, text, static_cast<std::uint32_t>(alpha));
  return true;
}

}  // namespace

CWaveProof::CWaveProof() : CDisplaySettings(kLabelSize) {
  if (!SetDrawFont("TT-JTC\x83\x45\x83\x43\x83\x93R4", kLabelSize))             // TT-JTCウインR4
    SetDrawFont("\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", kLabelSize);  // ＭＳ Ｐゴシック
}

void CWaveProof::Show(const DisplayValues& values) {
  m_bMultiLine = false;
  m_strokeFont.m_bMultiLine = false;
  SetValues(values);
  plat::ClientDC dc(this);
  DrawWaterfall(&dc);
}

int CWaveProof::LabelSize() const { return std::min(m_nFontSize, kLabelSize); }

plat::RECT CWaveProof::WaterfallRect() const {
  plat::RECT rc = GetClientRect();
  rc.Deflate(Px(kMargin));
  return rc;
}

int CWaveProof::DrawWaterfall(plat::DC* pDC) {
  if (!pDC) return 0;
  const plat::RECT client = GetClientRect();
  pDC->FillSolidRect(client, m_clrBack);
  pDC->SelectClipRgn(&client);
  m_bMultiLine = false;
  const int lines = m_bStrokeFont ? DrawStrokeWaterfall(pDC) : DrawTrueTypeWaterfall(pDC);
  pDC->SelectClipRgn(nullptr);
  return lines;
}

int CWaveProof::DrawStrokeWaterfall(plat::DC* pDC) {
  if (!pDC) return 0;
  const plat::RECT rc = WaterfallRect();
  const int factor = OversamplingFactor();
  const int lp = LabelSize() / 10;
  const int f = (m_nAntiType == kModePlain || m_nAntiType == kModeOff) ? 1 : factor;
  int labelH;
  {
    plat::MemoryDC scratch;
    scratch.CreateCompatibleDC(pDC);
    labelH = DrawStrokeLines(m_strokeFont, &scratch, 0, 0, rc.Width(), rc.Height(), "99", lp, f);
  }
  pDC->SetBkMode(plat::OPAQUE);
  pDC->SetBkColor(m_clrBack);
  pDC->SetTextColor(m_clrText);
  const int tx = rc.left + Px(kLabelColumn);
  m_strokeFont.m_bMultiLine = true;
  m_strokeFont.m_nPenDivisor = m_nStrokePenDivisor;
  const std::string strokeText = CStrokeFont::TextOf(m_strText);
  m_strokeFont.m_nGamma = m_nGamma;
  // Each step moves y down by at least the gap, so the loop ends at the
  // bottom whatever the start size. Scrolled, the lines above the window
  // are measured, not drawn.
  std::int64_t y = std::int64_t{rc.top} - m_nScrollY;
  int lines = 0;
  for (std::int64_t s = m_nFontSize; s < kSizeEnd && y < rc.bottom; s += kSizeStep, ++lines) {
    const int pt = static_cast<int>(s / 10);
    if (y < 0) {
      const int h = StrokeLineHeight(pt, f);
      if (Above(y, h, y + FloorHalf(std::int64_t{h} - labelH) - Px(1), labelH)) {
        y += std::int64_t{h} + Px(kStrokeGap);
        continue;
      }
    }
    const int line = ClampToInt(y);
    const int h = DrawStrokeLines(m_strokeFont, pDC, tx, line, rc.Width() - tx, rc.bottom,
                                  strokeText, pt, f);
    // Labels are always oversampled, also when the text is not.
    DrawStrokeLines(m_strokeFont, pDC, rc.left, ClampToInt(y + FloorHalf(std::int64_t{h} - labelH) - Px(1)),
                    tx - Px(2), ClampToInt(y + h), SizeLabel(pt), lp, factor);
    y += std::int64_t{h} + Px(kStrokeGap);
  }
  return lines;
}

int CWaveProof::StrokeLineHeight(int points, int factor) const {
  // As DrawStrokeLines answers for one line: the height of its layout.
  CStrokeFont::LineLayout layout;
  if (!m_strokeFont.Layout(CStrokeFont::TextOf(m_strText), points, factor, false, &layout)) return 0;
  return layout.Height();
}

int CWaveProof::TrueTypeLineHeight(int size, int factor, int previous) const {
  switch (m_nAntiType) {
    case kModePlain:
    case kModeOff:
    case kModeTypeI:
    case kModeTypeII:
    case kModeFreeTypeGray:
    case kModeFreeTypeLcd: {
      // The platform's text at its own size: the text's extent.
      plat::Font font;
      font.CreatePointFont(size, m_strFontFace, FontStyle(), TextRendering());
      plat::MemoryDC dc;
      dc.SelectFont(font);
      return dc.GetTextExtent(m_strText).cy;
    }
    case kModeTypeIII: {
      plat::Font large;
      plat::SIZE ext;
      // What DrawProofLine answers for one line: nothing without ink.
      if (!ProofExtent(size, m_strFontFace, factor, m_strText, FontStyle(), TextRendering(), large, ext) || ext.cx <= 0 ||
          ext.cy <= 0)
        return 0;
      return ext.cy / factor;
    }
    default:
      return previous;  // a mode that draws nothing keeps the previous line's height
  }
}

int CWaveProof::ContentHeight() {
  const int factor = OversamplingFactor();
  std::int64_t height = 2 * std::int64_t{Px(kMargin)};
  int h = 0;
  for (std::int64_t s = m_nFontSize; s < kSizeEnd; s += kSizeStep) {
    if (m_bStrokeFont) {
      const int f = (m_nAntiType == kModePlain || m_nAntiType == kModeOff) ? 1 : factor;
      height += std::int64_t{StrokeLineHeight(static_cast<int>(s / 10), f)} + Px(kStrokeGap);
    } else {
      h = TrueTypeLineHeight(static_cast<int>(s), factor, h);
      height += std::int64_t{h} + Px(kTrueTypeGap);
    }
  }
  return ClampToInt(height);
}

int CWaveProof::DrawTrueTypeWaterfall(plat::DC* pDC) {
  if (!pDC) return 0;
  const plat::RECT client = GetClientRect();
  if (!m_picture.IsValid()) m_picture.Create(client.Width(), client.Height());
  plat::MemoryDC scratch;
  scratch.CreateCompatibleDC(pDC);
  const plat::RECT rc = WaterfallRect();
  const int factor = OversamplingFactor();
  const int ls = LabelSize();
  // Measured by drawing "99" into the surface, which is refilled before it
  // is ever shown.
  const int labelH = DrawProofLine(ls, &scratch, &m_picture, m_strFontFace, factor, 0, 0,
                                   rc.Width(), rc.Height(), "99", m_clrBack, m_clrText);
  const bool offscreen = m_nWinOptimize != 0;
  const int tx = rc.left + Px(offscreen ? kLabelColumn : kLabelColumnDirect);
  if (offscreen) m_picture.Fill(SwapRedBlue(m_clrBack));

  // Scrolled, the lines above the window are measured, not drawn.
  std::int64_t y = std::int64_t{rc.top} - m_nScrollY;
  int h = 0;  // a mode that draws nothing keeps the previous line's height
  int lines = 0;
  plat::Font font;
  for (std::int64_t s = m_nFontSize; s < kSizeEnd && y < rc.bottom; s += kSizeStep, ++lines) {
    const int size = static_cast<int>(s);
    if (y < 0) {
      const int above = TrueTypeLineHeight(size, factor, h);
      if (Above(y, above, y + FloorHalf(std::int64_t{above} - labelH) + Px(1), labelH)) {
        h = above;
        y += std::int64_t{h} + Px(kTrueTypeGap);
        continue;
      }
    }
    const int line = ClampToInt(y);
    font.DeleteObject();
    font.CreatePointFont(size, m_strFontFace, FontStyle(), TextRendering());
    const std::string label = SizeLabel(size / 10);
    const bool plain = m_nAntiType == kModePlain || m_nAntiType == kModeOff;
    const bool filter = m_nAntiType == kModeTypeI || m_nAntiType == kModeTypeII;
    if (plain || filter) {
      // The platform's text at its own size; the line is as high as the
      // text's extent.
      if (offscreen) m_picture.DrawText(&font, tx, line, m_strText, m_clrText);
      const plat::Font old = pDC->SelectFont(font);
      if (!offscreen) {
        pDC->SetTextColor(m_clrText);
        pDC->TextOut(tx, line, m_strText);
      }
      h = pDC->GetTextExtent(m_strText).cy;
      pDC->SelectFont(old);
      if (m_nAntiType == kModeTypeI) {
        if (offscreen) {
          CAntialias::FilterTypeI(this, &m_picture, tx, line, rc.Width(), rc.Height(),
                                  m_nSikiiLevel, m_nRangeType, m_nGraLevel);
        } else {
          CAntialias::FilterTypeI(this, pDC, tx, line, rc.Width(), rc.Height(), m_nSikiiLevel,
                                  m_nRangeType, m_nGraLevel);
        }
      } else if (m_nAntiType == kModeTypeII) {
        if (offscreen) {
          CAntialias::FilterTypeII(this, &m_picture, tx, line, rc.Width(), rc.Height(),
                                   m_nSikiiLevel, m_nRangeType, m_nGraLevel);
        } else {
          CAntialias::FilterTypeII(this, pDC, tx, line, rc.Width(), rc.Height(), m_nSikiiLevel,
                                   m_nRangeType, m_nGraLevel);
        }
      }
    } else if (IsFreeTypeMode(m_nAntiType)) {
      // FreeType's text at the platform font's size, as the plain text is
      // placed; the line is as high as the text's extent.
      const plat::RECT box{tx, line, client.right, client.bottom};
      const unsigned format = plat::DT_SINGLELINE;
      if (offscreen) {
        DrawFreeTypeText(&m_picture, font, m_strText, box, format, m_clrText, FreeTypeStyleOf(*this));
      } else {
        DrawFreeTypeText(pDC, font, m_strText, box, format, m_clrText, FreeTypeStyleOf(*this));
      }
      const plat::Font old = pDC->SelectFont(font);
      h = pDC->GetTextExtent(m_strText).cy;
      pDC->SelectFont(old);
    } else if (m_nAntiType == kModeTypeIII) {
      h = offscreen ? DrawProofLine(size, pDC, &m_picture, m_strFontFace, factor, tx, line,
                                    rc.Width(), rc.Height(), m_strText, m_clrBack, m_clrText)
                    : DrawProofLineDC(size, pDC, m_strFontFace, factor, tx, line, rc.Width(),
                                      rc.Height(), m_strText, m_clrBack, m_clrText);
    } else {
      // Any other mode draws neither text nor label.
      y += std::int64_t{h} + Px(kTrueTypeGap);
      continue;
    }
    // The label, oversampled in every mode, centred on the line by the
    // height of "99".
    const int labelY = ClampToInt(y + FloorHalf(std::int64_t{h} - labelH) + Px(1));
    if (offscreen) {
      DrawProofLine(ls, pDC, &m_picture, m_strFontFace, factor, rc.left, labelY, tx - Px(2),
                    rc.Height(), label, m_clrBack, m_clrText);
    } else {
      DrawProofLineDC(ls, pDC, m_strFontFace, factor, rc.left, labelY, tx - Px(2), rc.Height(), label,
                      m_clrBack, m_clrText);
    }
    y += std::int64_t{h} + Px(kTrueTypeGap);
  }
  font.DeleteObject();
  if (offscreen && m_picture.IsValid())
    BitBltTo(&m_picture, pDC, 0, 0, m_picture.Width(), m_picture.Height());
  return lines;
}

bool CWaveProof::ProofExtent(int size, std::string_view face, int factor, std::string_view text,
                             const plat::FaceStyle& style, const plat::GlyphRendering& rendering, plat::Font& large,
                             plat::SIZE& ext) {
  if (factor < 1) return false;
  // Text beyond the largest size the platform rasterises would come out
  // smaller than asked: that large image cannot be made.
  const std::int64_t tenths = std::int64_t{size} * factor;
  if (plat::PointFontCharHeight(tenths) > plat::kMaxCharHeight) return false;
  if (!large.CreatePointFont(ClampToInt(tenths), face, style, rendering) || !large.instance()) return false;
  plat::MemoryDC scratch;
  scratch.SelectFont(large);
  ext = scratch.GetTextExtent(text);
  return true;
}

// Coordinates: (x, y) and (ox, oy) are output pixels; i and j index blocks
// of the large image, whose samples are (i * factor .., j * factor ..).
template <class Target>
int CWaveProof::ProofLine(int size, plat::DC* pDC, std::string_view face, int factor, int x,
                          int y, int xLimit, int yLimit, std::string_view text, COLORREF clrBack,
                          COLORREF clrText, bool opaque, bool plain, Target&& write) {
  if (!pDC || factor < 1) return 0;
  const std::int64_t lines = m_bMultiLine ? plat::utf8::CountLines(text) : 1;
  plat::MemoryDC scratch;
  if (!scratch.CreateCompatibleDC(pDC)) return 0;
  plat::Font large;
  plat::SIZE ext;
  if (!ProofExtent(size, face, factor, text, FontStyle(), TextRendering(), large, ext)) return 0;
  scratch.SelectFont(large);
  // The large image: lines line heights tall; the device-context form
  // makes it lines times taller still and reduces only the first part.
  const std::int64_t walked = lines * ext.cy;
  const std::int64_t imageHeight = opaque ? lines * walked : walked;
  if (ext.cx <= 0 || imageHeight <= 0 || imageHeight > INT_MAX) return 0;
  const int result = static_cast<int>((opaque ? walked : std::int64_t{ext.cy}) / factor);

  const std::int64_t f = factor;
  const std::int64_t samples = f * f;
  const plat::GammaCurve* curve = plat::GammaCurve::For(m_nGamma);
  const std::int64_t rows = (walked + f - 1) / f, cols = (std::int64_t{ext.cx} + f - 1) / f;

  // Ink samples of blocks (first .. first + counts.size() - 1, j).
  CPicture image;
  std::unique_ptr<CInkBlocks> ink;
  if (plain) {
    if (!image.Create(ext.cx, static_cast<int>(imageHeight))) return 0;
    image.Fill(0xFFFFFF);
    image.DrawText(&large, 0, 0, text, 0);
  } else {
    ink = std::make_unique<CInkBlocks>(*large.instance(), text, ext.cx, imageHeight, factor,
                                       std::int64_t{xLimit} - x, std::int64_t{yLimit} - y);
  }
  auto countRow = [&](std::int64_t j, std::int64_t first, std::vector<std::uint32_t>& counts) {
    if (ink) {
      ink->CountRow(j, first, counts);
      return;
    }
    const std::int64_t sy0 = j * f, sy1 = std::min<std::int64_t>(sy0 + f, image.Height());
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const std::int64_t sx0 = (first + static_cast<std::int64_t>(k)) * f;
      const std::int64_t sx1 = std::min<std::int64_t>(sx0 + f, image.Width());
      std::uint32_t n = 0;
      for (std::int64_t sy = sy0; sy < sy1; ++sy)
        for (std::int64_t sx = sx0; sx < sx1; ++sx) n += image.Row(static_cast<int>(sy))[sx] == 0;
      counts[k] = n;
    }
  };

  std::vector<std::uint32_t> counts;
  for (std::int64_t j = 0; j < rows; ++j) {
    const std::int64_t oy = std::int64_t{y} + j;
    // Blocks left of the output are skipped; the first one that is not
    // decides: at or right of xLimit, or above the top, the row is skipped;
    // at or below yLimit the drawing ends.
    const std::int64_t iBegin = std::max<std::int64_t>(0, -std::int64_t{x});
    if (iBegin >= cols) continue;
    if (x + iBegin >= xLimit || oy < 0) continue;
    if (oy >= yLimit) break;
    const std::int64_t iEnd = std::min<std::int64_t>(cols, std::int64_t{xLimit} - x);
    counts.assign(static_cast<std::size_t>(iEnd - iBegin), 0);
    countRow(j, iBegin, counts);
    for (std::int64_t i = iBegin; i < iEnd; ++i) {
      COLORREF colour = clrBack;
      const bool covered = BlockColour(counts[static_cast<std::size_t>(i - iBegin)], samples,
                                       clrBack, clrText, curve, colour);
      if (covered || opaque) write(static_cast<int>(x + i), static_cast<int>(oy), colour);
    }
  }
  return result;
}

int CWaveProof::DrawProofLine(int size, plat::DC* pDC, CPicture* pSurface, std::string_view face,
                              int factor, int x, int y, int xLimit, int yLimit,
                              std::string_view text, COLORREF clrBack, COLORREF clrText) {
  return ProofLine(size, pDC, face, factor, x, y, xLimit, yLimit, text, clrBack, clrText, false,
                   false, [&](int ox, int oy, COLORREF c) {
                     if (pSurface) {
                       pSurface->SetPixel(ox, oy, SwapRedBlue(c));
                     } else {
                       pDC->SetPixelV(ox, oy, c);
                     }
                   });
}

int CWaveProof::DrawProofLineReference(int size, plat::DC* pDC, CPicture* pSurface,
                                       std::string_view face, int factor, int x, int y,
                                       int xLimit, int yLimit, std::string_view text,
                                       COLORREF clrBack, COLORREF clrText) {
  return ProofLine(size, pDC, face, factor, x, y, xLimit, yLimit, text, clrBack, clrText, false,
                   true, [&](int ox, int oy, COLORREF c) {
                     if (pSurface) {
                       pSurface->SetPixel(ox, oy, SwapRedBlue(c));
                     } else {
                       pDC->SetPixelV(ox, oy, c);
                     }
                   });
}

int CWaveProof::DrawProofLineDC(int size, plat::DC* pDC, std::string_view face, int factor, int x,
                                int y, int xLimit, int yLimit, std::string_view text,
                                COLORREF clrBack, COLORREF clrText) {
  return ProofLine(size, pDC, face, factor, x, y, xLimit, yLimit, text, clrBack, clrText, true,
                   false, [&](int ox, int oy, COLORREF c) { pDC->SetPixelV(ox, oy, c); });
}

int CWaveProof::DrawProofLineDCReference(int size, plat::DC* pDC, std::string_view face,
                                         int factor, int x, int y, int xLimit, int yLimit,
                                         std::string_view text, COLORREF clrBack,
                                         COLORREF clrText) {
  return ProofLine(size, pDC, face, factor, x, y, xLimit, yLimit, text, clrBack, clrText, true,
                   true, [&](int ox, int oy, COLORREF c) { pDC->SetPixelV(ox, oy, c); });
}
