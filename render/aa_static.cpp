#include "render/aa_static.h"

#include <algorithm>
#include <cstdlib>

#include "platform/utf8.h"
#include "render/antialias.h"
#include "render/freetype_text.h"
#include "res/translatable.h"

const std::string kPictureFailedMessage =
    SATIN_TRANSLATE_NOOP("CAAStatic", "CPictureの生成に失敗しました");

namespace {

// The filters rework pixels already on the surface, so callers draw the plain text before them;
// TYPE III counts as anti-aliasing but not as a filter.
bool IsFilterMode(int mode) { return mode == kModeTypeI || mode == kModeTypeII; }
bool IsAntialiasMode(int mode) { return mode >= kModeTypeI && mode <= kModeTypeIII; }

void DrawFrame(plat::DC* dc, const plat::RECT& rc) {
  dc->Draw3dRect(rc, kFrameColour, kFrameColour);
}

}  // namespace

CAAStatic::CAAStatic() : CDisplaySettings(200) {
  if (!SetDrawFont(kFirstFace, 200)) SetDrawFont(kSecondFace, 200);
}

bool CAAStatic::PreSubclassWindow(int clientWidth, int clientHeight) {
  SetClientSize(clientWidth, clientHeight);
  return m_picture.Create(clientWidth, clientHeight);
}

void CAAStatic::Redraw() {
  plat::ClientDC dc(this);
  DrawTo(&dc);
}

void CAAStatic::DrawTo(plat::DC* dc) {
  if (!dc) return;
  if (m_bStrokeFont) {
    DrawStroke(dc);
  } else {
    DrawTrueType(dc);
  }
}

void CAAStatic::Paint(plat::DC* dc) {
  if (!dc) return;
  // This fill stays visible where DrawTo leaves dc alone, as when the offscreen TYPE III cannot
  // make its font and returns before the copy.
  dc->FillSolidRect(GetClientRect(), m_clrBack);
  DrawTo(dc);
}

bool CAAStatic::IsReportedPosition(int x, int y) const {
  // A client smaller than its margins leaves right at or below left, or bottom at or below top,
  // and Contains then answers false for every position.
  plat::RECT r = GetClientRect();
  r.left += kMouseMarginLeft;
  r.top += kMouseMarginTop;
  r.right -= kMouseMarginRight;
  r.bottom -= kMouseMarginBottom;
  return r.Contains(x, y);
}

// A range of 0 or less passes through unchanged, so the pass loops draw no text; 5 becomes 2.
int CAAStatic::EffectivePasses() const {
  // From the third pass on, a pass repeats the second exactly: the filters
  // have run in the first (y has passed the bottom), TYPE III draws in the
  // first only, and drawing the same text again sets the same pixels. Any
  // number from an option file (up to 2147483647) thus takes two passes.
  return std::min(m_nAbstRange, 2);
}

void CAAStatic::DrawMagnified(plat::Window* dest, const plat::DC* src, int x1, int y1, int x2,
                              int y2) {
  if (!src || !dest) return;
  plat::ClientDC dc(dest);
  const plat::RECT rc = dest->GetClientRect();
  // The copy leaves alone what has no source pixel: fill it first, so that
  // nothing of the previous image stays there.
  dc.FillSolidRect(rc, 0xFFFFFF);
  dc.StretchBlt(0, 0, rc.Width(), rc.Height(), src, x1, y1, x2 - x1, y2 - y1, plat::SRCCOPY);
}

// Follows the two drawing ways. Offscreen, the size in tenths of a point is cut to whole points
// before scaling, so 205 counts as 20 points; directly, it is multiplied by the factor first and
// keeps its tenths. The products are 64-bit because a large size times the factor may not fit an
// int.
std::int64_t CAAStatic::OversampledCharHeight() const {
  const std::int64_t factor = OversamplingFactor();
  if (m_nWinOptimize != 0)
    return std::llabs(std::int64_t{CAntialias::PointToPixelHeight(m_nFontSize / 10)}) * factor;
  return plat::PointFontCharHeight(std::int64_t{m_nFontSize} * factor);
}

void CAAStatic::DrawTrueType(plat::DC* dc) {
  const plat::RECT rc = GetClientRect();
  const int lines = m_bMultiLine ? plat::utf8::CountLines(m_strText) : 1;
  const unsigned format = m_bMultiLine ? 0u : (plat::DT_SINGLELINE | plat::DT_VCENTER);
  if (m_nWinOptimize == 0) {
    DrawTrueTypeDirect(dc, rc, lines, format);
  } else {
    DrawTrueTypeOffscreen(dc, rc, lines, format);
  }
}

// Everything on the window's device context, pixel by pixel.
void CAAStatic::DrawTrueTypeDirect(plat::DC* dc, plat::RECT rc, int lines, unsigned format) {
  dc->FillSolidRect(rc, m_clrBack);
  DrawFrame(dc, rc);
  if (m_bMultiLine) rc.Deflate(3);
  if (m_strText.empty()) return;

  std::string_view remaining = m_strText;
  const int factor = OversamplingFactor();
  int y = rc.top;
  int h = 0;
  const plat::Font oldFont = dc->SelectFont(m_font);
  dc->SetBkMode(plat::TRANSPARENT);
  for (int pass = 0; pass < EffectivePasses(); ++pass) {
    dc->SetTextColor(m_clrText);
    if (IsFreeTypeMode(m_nAntiType)) {
      // Blended over what is there: drawn in the first pass only.
      if (pass == 0) DrawFreeTypeText(dc, m_font, m_strText, rc, format, m_clrText, FreeTypeStyleOf(*this));
      continue;
    }
    if (!IsAntialiasMode(m_nAntiType)) {
      dc->DrawText(m_strText, rc, format);
      continue;
    }
    if (IsFilterMode(m_nAntiType)) dc->DrawText(m_strText, rc, format);
    // The filters return the height they were given, so y passes the bottom
    // after the first line: they run once, over the whole text rectangle.
    // y is not reset between passes, and TYPE III draws in the first only.
    for (int i = 0; i < lines; ++i) {
      if (y >= rc.bottom) break;
      const std::string_view line = plat::utf8::TakeLine(remaining);
      if (m_nAntiType == kModeTypeI) {
        h = CAntialias::FilterTypeI(this, dc, rc.left, y, rc.Width(), rc.Height(), m_nSikiiLevel,
                                    m_nRangeType, m_nGraLevel);
      } else if (m_nAntiType == kModeTypeII) {
        h = CAntialias::FilterTypeII(this, dc, rc.left, y, rc.Width(), rc.Height(), m_nSikiiLevel,
                                     m_nRangeType, m_nGraLevel);
      } else if (pass == 0) {
        h = CAntialias::DrawOversampledLineDC(this, dc, m_nFontSize, m_strFontFace, factor, rc.left,
                                              y, rc.Width(), rc.Height(), line, m_clrBack,
                                              m_clrText);
      }
      y += h;
    }
    if (m_nAfterDraw != 0 && IsFilterMode(m_nAntiType)) dc->DrawText(m_strText, rc, format);
  }
  dc->SelectFont(oldFont);
}

// The pixel work in the surface, then one block copy to the window.
void CAAStatic::DrawTrueTypeOffscreen(plat::DC* dc, plat::RECT rc, int lines, unsigned format) {
  plat::MemoryDC mem;
  mem.CreateCompatibleDC(dc);
  plat::Bitmap* oldBitmap = nullptr;
  if (m_picture.BitmapHandle()) oldBitmap = mem.SelectBitmap(m_picture.BitmapHandle());
  mem.FillSolidRect(rc, m_clrBack);
  DrawFrame(&mem, rc);
  if (m_bMultiLine) rc.Deflate(3);
  int y = rc.top;

  if (m_nAntiType == kModeTypeIII) {
    mem.SelectBitmap(oldBitmap);
    plat::LOGFONT lf;
    lf.lfHeight = CAntialias::PointToPixelHeight(m_nFontSize / 10);
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.SetFaceName(m_strFontFace);
    plat::Font font;
    if (!font.CreateFontIndirect(lf, FontStyle(), TextRendering())) return;  // the surface is not copied
    CAntialias::DrawOversampledText(&m_picture, rc.left, rc.top, m_strText, m_clrText, &font,
                                    OversamplingFactor(), m_nGamma);
    font.DeleteObject();
    BitBltTo(&m_picture, dc, 0, 0, m_picture.Width(), m_picture.Height());
    return;
  }

  if (IsFreeTypeMode(m_nAntiType)) {
    mem.SelectBitmap(oldBitmap);
    if (!m_strText.empty())
      DrawFreeTypeText(&m_picture, m_font, m_strText, rc, format, m_clrText, FreeTypeStyleOf(*this));
    BitBltTo(&m_picture, dc, 0, 0, m_picture.Width(), m_picture.Height());
    return;
  }

  if (!m_strText.empty()) {
    std::string_view remaining = m_strText;
    int h = 0;
    const plat::Font oldFont = mem.SelectFont(m_font);
    mem.SetBkMode(plat::TRANSPARENT);
    for (int pass = 0; pass < EffectivePasses(); ++pass) {
      mem.SetTextColor(m_clrText);
      if (!IsAntialiasMode(m_nAntiType)) {
        mem.DrawText(m_strText, rc, format);
        continue;
      }
      if (IsFilterMode(m_nAntiType)) mem.DrawText(m_strText, rc, format);
      for (int i = 0; i < lines; ++i) {
        if (y >= rc.bottom) break;
        plat::utf8::TakeLine(remaining);
        if (m_nAntiType == kModeTypeI) {
          h = CAntialias::FilterTypeI(this, &m_picture, rc.left, y, rc.Width(), rc.Height(),
                                      m_nSikiiLevel, m_nRangeType, m_nGraLevel);
          y += h + 2;
        } else if (m_nAntiType == kModeTypeII) {
          h = CAntialias::FilterTypeII(this, &m_picture, rc.left, y, rc.Width(), rc.Height(),
                                       m_nSikiiLevel, m_nRangeType, m_nGraLevel);
          y += h + 2;
        }
      }
      if (m_nAfterDraw != 0 && IsFilterMode(m_nAntiType)) mem.DrawText(m_strText, rc, format);
    }
    mem.SelectFont(oldFont);
  }
  mem.SelectBitmap(oldBitmap);
  BitBltTo(&m_picture, dc, 0, 0, m_picture.Width(), m_picture.Height());
}

void CAAStatic::DrawStroke(plat::DC* dc) {
  const plat::RECT client = GetClientRect();
  dc->SelectClipRgn(&client);
  plat::RECT rc = client;
  dc->FillSolidRect(rc, m_clrBack);
  DrawFrame(dc, rc);
  rc.Deflate(3);
  m_strokeFont.m_nPenDivisor = m_nStrokePenDivisor;
  m_strokeFont.m_nGamma = m_nGamma;
  m_strokeFont.m_bMultiLine = m_bMultiLine;
  dc->SetBkMode(plat::OPAQUE);
  dc->SetBkColor(m_clrBack);
  dc->SetTextColor(m_clrText);
  const int f = (m_nAntiType == kModePlain || m_nAntiType == kModeOff) ? 1 : OversamplingFactor();
  if (m_nWinOptimize != 0) {
    DrawStrokeLinesBuffered(m_strokeFont, dc, rc.left, rc.top, rc.Width(), rc.Height(), CStrokeFont::TextOf(m_strText),
                            m_nFontSize / 10, f);
  } else {
    DrawStrokeLines(m_strokeFont, dc, rc.left, rc.top, rc.Width(), rc.Height(), CStrokeFont::TextOf(m_strText),
                    m_nFontSize / 10, f);
  }
  dc->SelectClipRgn(nullptr);
}
