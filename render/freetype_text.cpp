#include "render/freetype_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/gamma.h"
#include "platform/text_layout.h"

using plat::COLORREF;
using plat::Pixel;
using Target = plat::GlyphRendering::Target;

namespace {

int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The coverage of pixel (col, row) of a glyph: first, middle and last
// subpixel (all three the same for a grayscale glyph).
struct Coverage {
  unsigned first = 0, middle = 0, last = 0;
};
Coverage CoverageAt(const plat::FontInstance::Glyph& g, int col, int row) {
  const std::uint8_t* bits = g.bits;
  const std::ptrdiff_t pitch = g.pitch;
  switch (g.format) {
    case Target::kGray: {
      const unsigned a = bits[row * pitch + col];
      return {a, a, a};
    }
    case Target::kLcd: {
      const std::uint8_t* p = bits + row * pitch + 3 * col;
      return {p[0], p[1], p[2]};
    }
    case Target::kLcdV: {
      const std::uint8_t* p = bits + 3 * row * pitch + col;
      return {p[0], p[pitch], p[2 * pitch]};
    }
    case Target::kMono:
      break;
  }
  const unsigned a = (bits[row * pitch + (col >> 3)] & (0x80u >> (col & 7))) ? 255u : 0u;
  return {a, a, a};
}

Pixel BlendAt(const plat::GammaCurve* curve, Pixel from, Pixel text, const Coverage& c, bool blueFirst) {
  return BlendLcdCoverage(curve, from, text, c.first, c.middle, c.last, blueFirst);
}

// Calls fn(glyph, left, top) for every glyph of the text that reaches the
// clip: its bitmap's top-left corner in the box's coordinates. Returns the
// text's height, as DrawText does.
template <class Fn>
int ForEachGlyph(const plat::FontInstance& f, std::string_view text, const plat::RECT& box, unsigned format,
                 const plat::RECT& clip, Fn&& fn) {
  const int lines = plat::ForEachTextLine(f, text, box, format, clip.bottom, [&](std::string_view line, int left, int top) {
    if (clip.IsEmpty()) return;
    const int baseline = top + f.metrics().tmAscent;
    plat::ForEachCharacter(f, line, left, clip.right, [&](char32_t c, std::int64_t pen, int rise) {
      // The clip from the pen on the baseline: a glyph too large to draw
      // whole is rendered only there.
      const std::int64_t base = std::int64_t{baseline} - rise;
      auto from = [](std::int64_t edge, std::int64_t origin) { return ClampToInt(edge - origin); };
      const plat::FontInstance::Glyph g = f.RenderWithin(
          c, plat::RECT{from(clip.left, pen), from(clip.top, base), from(clip.right, pen), from(clip.bottom, base)});
      if (!g.bits || g.width <= 0 || g.rows <= 0) return;
      fn(g, pen + g.left, base - g.top);
    });
  });
  return ClampToInt(std::int64_t{lines} * f.metrics().tmHeight);
}

// The part of a glyph at (gx, gy) within the clip, in its own columns and
// rows; empty when it misses.
plat::RECT GlyphWithin(const plat::FontInstance::Glyph& g, std::int64_t gx, std::int64_t gy, const plat::RECT& clip) {
  const std::int64_t x0 = std::max<std::int64_t>(gx, clip.left), x1 = std::min<std::int64_t>(gx + g.width, clip.right);
  const std::int64_t y0 = std::max<std::int64_t>(gy, clip.top), y1 = std::min<std::int64_t>(gy + g.rows, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return plat::RECT{};
  return plat::RECT{static_cast<int>(x0 - gx), static_cast<int>(y0 - gy), static_cast<int>(x1 - gx),
                    static_cast<int>(y1 - gy)};
}

// The fast form: rows of surface memory, `stride` pixels apart, every
// pixel of `clip` there.
int DrawIntoMemory(Pixel* bits, std::ptrdiff_t stride, const plat::RECT& clip, const plat::Font& font,
                   std::string_view text, const plat::RECT& box, unsigned format, COLORREF colour,
                   const FreeTypeTextStyle& style, plat::RECT* touched) {
  const plat::Font styled = FreeTypeStyledFont(font, style);
  const plat::FontInstance* f = styled.instance();
  if (!f || text.data() == nullptr) return 0;
  const plat::GammaCurve* curve = plat::GammaCurve::For(style.gamma);
  const Pixel ink = plat::SwapRedBlue(colour) & 0xFFFFFFu;
  return ForEachGlyph(*f, text, box, format, clip, [&](const plat::FontInstance::Glyph& g, std::int64_t gx, std::int64_t gy) {
    const plat::RECT in = GlyphWithin(g, gx, gy, clip);
    if (in.IsEmpty()) return;
    for (int row = in.top; row < in.bottom; ++row) {
      Pixel* out = bits + (gy + row) * stride + gx;
      if (g.format == Target::kGray) {
        const std::uint8_t* cov = g.bits + static_cast<std::ptrdiff_t>(row) * g.pitch;
        for (int col = in.left; col < in.right; ++col)
          if (const unsigned a = cov[col]) out[col] = a == 255 ? ink : BlendGrayCoverage(curve, out[col], ink, a);
        continue;
      }
      // LCD: the three subpixels side by side, or a row apart.
      const bool wide = g.format == Target::kLcd;
      const std::ptrdiff_t step = wide ? 1 : g.pitch;
      const std::uint8_t* sub = g.bits + static_cast<std::ptrdiff_t>(row) * g.pitch * (wide ? 1 : 3);
      for (int col = in.left; col < in.right; ++col) {
        const std::uint8_t* p = sub + (wide ? 3 * col : col);
        const unsigned first = p[0], middle = p[step], last = p[2 * step];
        if (first | middle | last)
          out[col] = BlendLcdCoverage(curve, out[col], ink, first, middle, last, style.blueFirst);
      }
    }
    if (touched)
      *touched = touched->Union(plat::RECT{static_cast<int>(gx + in.left), static_cast<int>(gy + in.top),
                                           static_cast<int>(gx + in.right), static_cast<int>(gy + in.bottom)});
  });
}

// The reference form: every pixel read and written through the target.
template <class Read, class Write>
int DrawPixelByPixel(const plat::RECT& clip, const plat::Font& font, std::string_view text, const plat::RECT& box,
                     unsigned format, COLORREF colour, const FreeTypeTextStyle& style, Read&& read, Write&& write) {
  const plat::Font styled = FreeTypeStyledFont(font, style);
  const plat::FontInstance* f = styled.instance();
  if (!f || text.data() == nullptr) return 0;
  const plat::GammaCurve* curve = plat::GammaCurve::For(style.gamma);
  const Pixel ink = plat::SwapRedBlue(colour) & 0xFFFFFFu;
  return ForEachGlyph(*f, text, box, format, clip, [&](const plat::FontInstance::Glyph& g, std::int64_t gx, std::int64_t gy) {
    const plat::RECT in = GlyphWithin(g, gx, gy, clip);
    for (int row = in.top; row < in.bottom; ++row) {
      for (int col = in.left; col < in.right; ++col) {
        const Coverage c = CoverageAt(g, col, row);
        if (!(c.first | c.middle | c.last)) continue;
        const int x = static_cast<int>(gx + col), y = static_cast<int>(gy + row);
        write(x, y, BlendAt(curve, read(x, y), ink, c, style.blueFirst));
      }
    }
  });
}

plat::RECT SurfaceClip(const CPicture& surface, const plat::RECT& box) {
  return box.Intersect(plat::RECT{0, 0, surface.Width(), surface.Height()}).Intersect(surface.ClipRect());
}

}  // namespace

plat::Font FreeTypeStyledFont(const plat::Font& font, const FreeTypeTextStyle& style) {
  plat::LOGFONT lf;
  if (!font.GetLogFont(&lf)) {
    // What a device context draws with when none is selected.
    lf = plat::LOGFONT{};
    lf.lfHeight = -plat::kDefaultCharHeight;
    lf.lfCharSet = plat::DEFAULT_CHARSET;
  }
  plat::GlyphRendering rendering = style.rendering;
  if (rendering.target == Target::kMono) rendering.target = Target::kGray;
  plat::Font styled;
  styled.CreateFontIndirect(lf, font.Style(), rendering);
  return styled;
}

FreeTypeTextStyle FreeTypeStyleOf(const CDisplaySettings& settings) {
  FreeTypeTextStyle style;
  style.rendering = settings.FreeTypeRendering();
  style.blueFirst = settings.LcdBlueFirst();
  style.gamma = settings.m_nGamma;
  return style;
}

Pixel BlendGrayCoverage(const plat::GammaCurve* curve, Pixel from, Pixel text, unsigned a) {
  return plat::BlendCoverage(curve, from, text, a) & 0xFFFFFFu;
}

Pixel BlendLcdCoverage(const plat::GammaCurve* curve, Pixel from, Pixel text, unsigned first, unsigned middle,
                       unsigned last, bool blueFirst) {
  // Surface order: blue in byte 0, red in byte 2.
  const unsigned a0 = blueFirst ? first : last, a2 = blueFirst ? last : first;
  if (a0 == middle && middle == a2) return BlendGrayCoverage(curve, from, text, middle);
  if (curve) return curve->Mix3(from, text, a0, middle, a2);
  // Each channel as the one colour blend makes it with its own coverage.
  return (plat::BlendCoverage(nullptr, from, text, a0) & 0xFFu) |
         (plat::BlendCoverage(nullptr, from, text, middle) & 0xFF00u) |
         (plat::BlendCoverage(nullptr, from, text, a2) & 0xFF0000u);
}

int DrawFreeTypeText(plat::DC* dc, const plat::Font& font, std::string_view text, const plat::RECT& box,
                     unsigned format, COLORREF colour, const FreeTypeTextStyle& style) {
  if (!dc) return 0;
  plat::Bitmap* bm = dc->GetBitmap();
  if (!bm || !dc->IsIdentityMapping())
    return DrawFreeTypeTextReference(dc, font, text, box, format, colour, style);
  const plat::RECT clip = box.Intersect(dc->DeviceClipRect());
  plat::RECT touched;
  const int height = DrawIntoMemory(bm->bits(), bm->width(), clip, font, text, box, format, colour, style, &touched);
  dc->MarkChanged(touched);
  return height;
}

int DrawFreeTypeText(CPicture* surface, const plat::Font& font, std::string_view text, const plat::RECT& box,
                     unsigned format, COLORREF colour, const FreeTypeTextStyle& style) {
  if (!surface || !surface->IsValid()) return 0;
  return DrawIntoMemory(surface->Bits(), surface->Width(), SurfaceClip(*surface, box), font, text, box, format,
                        colour, style, nullptr);
}

int DrawFreeTypeTextReference(plat::DC* dc, const plat::Font& font, std::string_view text, const plat::RECT& box,
                              unsigned format, COLORREF colour, const FreeTypeTextStyle& style) {
  if (!dc) return 0;
  plat::RECT clip;
  dc->GetClipBox(&clip);
  return DrawPixelByPixel(
      box.Intersect(clip), font, text, box, format, colour, style,
      [dc](int x, int y) { return plat::SwapRedBlue(dc->GetPixel(x, y)) & 0xFFFFFFu; },
      [dc](int x, int y, Pixel p) { dc->SetPixelV(x, y, plat::SwapRedBlue(p)); });
}

int DrawFreeTypeTextReference(CPicture* surface, const plat::Font& font, std::string_view text,
                              const plat::RECT& box, unsigned format, COLORREF colour,
                              const FreeTypeTextStyle& style) {
  if (!surface || !surface->IsValid()) return 0;
  return DrawPixelByPixel(
      SurfaceClip(*surface, box), font, text, box, format, colour, style,
      [surface](int x, int y) {
        Pixel p = 0;
        surface->GetPixel(x, y, p);
        return p & 0xFFFFFFu;
      },
      [surface](int x, int y, Pixel p) { surface->SetPixel(x, y, p); });
}
