#include "render/coverage_score.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp932.h"
#include "platform/dc.h"
#include "platform/freetype.h"
#include "platform/gamma.h"
#include "platform/text_layout.h"
#include "render/antialias.h"
#include "render/freetype_text.h"
#include "strokefont/stroke_font.h"

namespace {

FT_Library Library() { return plat::SharedFreeTypeLibrary(); }

// n / d rounded half up (towards +infinity on a tie), d > 0.
std::int64_t RoundDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t a = 2 * n + d, b = 2 * d;
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;  // floor
  return q;
}

struct SpanTarget {
  CoverageMap* map;
};

// FreeType's spans come bottom-up: raster row y is map row height - 1 - y.
void AddSpans(int y, int count, const FT_Span* spans, void* user) {
  CoverageMap& map = *static_cast<SpanTarget*>(user)->map;
  const int row = map.height - 1 - y;
  if (row < 0 || row >= map.height) return;
  std::uint8_t* alpha =
      map.alpha.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width);
  for (int k = 0; k < count; ++k) {
    const int x0 = std::max<int>(spans[k].x, 0);
    const int x1 = std::min<int>(spans[k].x + spans[k].len, map.width);
    for (int x = x0; x < x1; ++x)
      alpha[x] = static_cast<std::uint8_t>(std::min(255, alpha[x] + spans[k].coverage));
  }
}

// One channel of the linear blend: (back x (255 - a) + text x a + 127) / 255.
// Works on either byte order, as long as both colours share it.
std::uint32_t BlendLinear(std::uint32_t back, std::uint32_t text, unsigned a) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t b = (back >> shift) & 0xFF, t = (text >> shift) & 0xFF;
    out |= ((b * (255 - a) + t * a + 127) / 255) << shift;
  }
  return out;
}

// Where the ideal's outlines go, placed, with the clip they are drawn in.
using OutlineSink =
    std::function<void(const plat::GlyphOutline&, const OutlinePlacement&, const plat::RECT&)>;

// The platform fonts a TrueType display lays its text out with, and the
// factor its pixels are divided by: TYPE III's large font (made as the
// display's path makes it) over the factor, its lines as the display font
// finds them; FreeType's modes their own font (FreeTypeStyledFont), whose
// hinted advances may differ from the bilevel text's, for lines and
// glyphs alike; else the display font.
struct ModeFont {
  plat::Font own;  // TYPE III's large font, or the FreeType modes' font
  const plat::FontInstance* font = nullptr;
  const plat::FontInstance* lines = nullptr;
  int divisor = 1;
};

ModeFont MakeModeFont(const CDisplaySettings& s) {
  ModeFont m;
  m.font = m.lines = s.m_font.instance();
  if (m.font && CDisplaySettings::IsFreeTypeMode(s.m_nAntiType)) {
    m.own = FreeTypeStyledFont(s.m_font, FreeTypeStyleOf(s));
    if (m.own.instance()) m.font = m.lines = m.own.instance();
    return m;
  }
  if (!m.font || s.m_nAntiType != kModeTypeIII) return m;
  const int factor = s.OversamplingFactor();
  if (s.m_nWinOptimize != 0) {
    const std::int64_t height =
        std::int64_t{CAntialias::PointToPixelHeight(s.m_nFontSize / 10)} * factor;
    if (std::llabs(height) > plat::kMaxCharHeight) return m;
    plat::LOGFONT lf;
    lf.lfHeight = static_cast<std::int32_t>(height);
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.SetFaceName(s.m_strFontFace);
    if (!m.own.CreateFontIndirect(lf, s.FontStyle(), s.TextRendering())) return m;
  } else {
    const std::int64_t tenths = std::int64_t{s.m_nFontSize} * factor;
    if (plat::PointFontCharHeight(tenths) > plat::kMaxCharHeight ||
        !m.own.CreatePointFont(static_cast<int>(tenths), s.m_strFontFace, s.FontStyle(), s.TextRendering()))
      return m;
  }
  if (!m.own.instance()) return m;
  m.font = m.own.instance();
  m.divisor = factor;
  return m;
}

// Whether two fonts lay `text` out alike, in one line or a line per line
// feed: the same size, line height and ascent, and every glyph at the same
// pen and rise.
bool SameLayout(const plat::FontInstance& a, const plat::FontInstance& b, std::string_view text) {
  if (a.pixelHeight() != b.pixelHeight() || a.metrics().tmHeight != b.metrics().tmHeight ||
      a.metrics().tmAscent != b.metrics().tmAscent)
    return false;
  using Pen = std::tuple<char32_t, std::int64_t, int>;
  auto pens = [&](const plat::FontInstance& f) {
    std::vector<Pen> out;
    auto line = [&](std::string_view l) {
      plat::ForEachCharacter(f, l, 0, INT64_MAX / 4,
                             [&](char32_t c, std::int64_t pen, int rise) { out.emplace_back(c, pen, rise); });
      out.emplace_back(U'\n', 0, 0);
    };
    line(text);
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return out;
  };
  return pens(a) == pens(b);
}

EmSize TrueTypeEm(const CDisplaySettings& s) {
  const ModeFont m = MakeModeFont(s);
  return m.font ? EmSize{m.font->pixelHeight(), m.divisor} : EmSize{};
}

void AddTrueTypeText(CDisplaySettings& s, const plat::RECT& client, const OutlineSink& sink) {
  const plat::FontInstance* f = s.m_font.instance();
  if (!f || s.m_strText.empty()) return;
  // DrawText's box and format, as the display hands them over.
  plat::RECT rc = client;
  unsigned format = plat::DT_SINGLELINE | plat::DT_VCENTER;
  if (s.m_bMultiLine) {
    rc.Deflate(3);
    format = 0;
  }
  const plat::RECT clip = rc.Intersect(client);
  if (clip.IsEmpty()) return;
  // The mode's font: pixels per em = its em / divisor.
  const ModeFont mode = MakeModeFont(s);
  const plat::FontInstance& m = *mode.font;
  const std::int64_t num = m.pixelHeight(), den = mode.divisor;
  if (num <= 0) return;
  plat::GlyphOutline glyph;
  plat::ForEachTextLine(
      *mode.lines, s.m_strText, rc, format, clip.bottom, [&](std::string_view line, int left, int top) {
        // The baseline at the mode's ascent below the line's top.
        const std::int64_t baseline64 =
            std::int64_t{top} * 64 + RoundDiv(64 * std::int64_t{m.metrics().tmAscent}, den);
        // The pen in the mode font's pixels, moved by its advances (or
        // placed by its shaping).
        const std::int64_t stop = (std::int64_t{clip.right} - left + f->pixelHeight()) * den;
        plat::ForEachCharacter(m, line, 0, stop - m.pixelHeight(), [&](char32_t c, std::int64_t pen, int rise) {
          const std::int64_t at64 = std::int64_t{left} * 64 + RoundDiv(64 * pen, den);
          if (!f->DesignGlyph(c, &glyph) || glyph.unitsPerEm <= 0) return;
          const OutlinePlacement at{at64, baseline64 - RoundDiv(64 * std::int64_t{rise}, den), 64 * num, 64 * num,
                                    den * glyph.unitsPerEm};
          sink(glyph, at, clip);
        });
      });
}

// The source face's glyphs where the stroke font draws its own.
void AddStrokeText(CDisplaySettings& s, const plat::RECT& client, const OutlineSink& sink) {
  CStrokeFont& font = s.m_strokeFont;
  if (!font.HasGlyphData() || s.m_strText.empty() || font.m_nEm < 1) return;
  plat::Font source;
  if (!source.CreatePointFont(120, CStrokeFont::MeasureFace())) return;
  const plat::FontInstance* face = source.instance();

  // The display's stroke paint: the frame's margin always, the scale of the
  // mode, the line loop of DrawStrokeLines (or its buffered form).
  plat::RECT rc = client;
  rc.Deflate(3);
  const int scale =
      (s.m_nAntiType == kModePlain || s.m_nAntiType == kModeOff) ? 1 : s.OversamplingFactor();
  const bool buffered = s.m_nWinOptimize != 0;
  const int size = s.m_nFontSize / 10;
  font.m_bMultiLine = s.m_bMultiLine;
  const std::int64_t em = font.m_nEm;

  plat::GlyphOutline outline;
  const std::string text = CStrokeFont::TextOf(s.m_strText);
  const int lines = font.CountLines(text);
  std::string_view remaining = text;
  std::int64_t cy = rc.top;
  for (int i = 0; i < lines; ++i) {
    const std::string_view line = CDisplaySettings::TakeLine(remaining);
    if (cy >= std::int64_t{rc.top} + rc.Height()) break;
    CStrokeFont::LineLayout layout;
    if (!font.Layout(line, size, scale, buffered, &layout)) {
      cy += 2;
      continue;
    }
    const std::int64_t C = layout.cell, S = layout.scale;
    // The blocks the line's drawing writes: its surface's, up to the text
    // area's width and (as the output coordinate the drawing stops at) its
    // height.
    const std::int64_t blockCols = (layout.surfaceWidth + S - 1) / S;
    const std::int64_t blockRows = (layout.surfaceHeight + S - 1) / S;
    const std::int64_t rowEnd =
        buffered ? cy + std::min<std::int64_t>(blockRows, rc.Height())
                 : std::min<std::int64_t>(cy + blockRows, std::int64_t{rc.Height()} + 2);
    const plat::RECT band{rc.left, static_cast<int>(cy),
                          static_cast<int>(rc.left + std::min<std::int64_t>(blockCols, rc.Width())),
                          static_cast<int>(std::min<std::int64_t>(rowEnd, client.bottom))};
    const plat::RECT clip = band.Intersect(client);
    for (const CStrokeFont::PlacedGlyph& g : layout.glyphs) {
      if (clip.IsEmpty()) break;
      const char bytes[2] = {static_cast<char>(g.sjis >> 8), static_cast<char>(g.sjis & 0xFF)};
      std::size_t used = 0;
      const char32_t c = plat::cp932::Decode(bytes, 2, &used);
      if (c == plat::cp932::kInvalid || !face->DesignGlyph(c, &outline)) continue;
      const std::int64_t U = outline.unitsPerEm;
      if (U <= 0) continue;
      // The em square from descent to ascent, as the glyph set was made:
      // the face's own descent when ascent and descent make up the em, else
      // 0.12 of it. descent = dNum / dDen font units.
      std::int64_t dNum = std::int64_t{12} * U, dDen = 100;
      if (outline.ascender > 0 && outline.descender <= 0 &&
          outline.ascender - outline.descender == U)
        dNum = -std::int64_t{outline.descender}, dDen = 1;
      // Horizontal compression of a one-byte character: rNum / rDen.
      std::int64_t rNum = 1, rDen = 1;
      if (g.halfWidth)
        rNum = static_cast<std::int64_t>(font.HalfWidthRatio(g.code) * 100.0f + 0.5f), rDen = 100;
      // Output pixels: x = left + pen C / (em S) + u r C / (U S),
      //                y = cy + C / S - (v + descent) C / (U S).
      OutlinePlacement at;
      at.originX = RoundDiv(64 * (std::int64_t{rc.left} * em * S + g.pen * C), em * S);
      at.originY = RoundDiv(64 * (cy * U * S * dDen + C * U * dDen - dNum * C), U * S * dDen);
      at.xScale = 64 * C * rNum;
      at.yScale = 64 * C * rDen;
      at.scaleDen = U * S * rDen;
      sink(outline, at, clip);
    }
    cy += layout.Height() + 2;
  }
}

// Prints v / den rounded half up with `decimals` decimals, from integers.
std::string FixedRatio(std::int64_t v, std::int64_t den, int decimals) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::int64_t q = den > 0 ? RoundDiv(v * scale, den) : 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lld.%0*lld", static_cast<long long>(q / scale), decimals,
                static_cast<long long>(q % scale));
  return buffer;
}

// The stroke font's mode scale: 1 plain, else the factor.
int StrokeScale(const CDisplaySettings& s) {
  return (s.m_nAntiType == kModePlain || s.m_nAntiType == kModeOff) ? 1 : s.OversamplingFactor();
}

// Places outlines into a map and keeps them.
struct IdealSink {
  CoverageMap* map;  // null: the outlines only
  std::vector<PlacedOutline>* outlines;
  void operator()(const plat::GlyphOutline& g, const OutlinePlacement& at,
                  const plat::RECT& clip) const {
    if (map) AddOutlineCoverage(*map, g, at, clip);
    if (g.points.empty()) return;
    PlacedOutline placed = PlaceOutline(g, at);
    // Only what reaches the clip.
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const PlacedOutline::Point& p : placed.points) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (x1 <= std::int64_t{clip.left} * 64 || x0 >= std::int64_t{clip.right} * 64 ||
        y1 <= std::int64_t{clip.top} * 64 || y0 >= std::int64_t{clip.bottom} * 64)
      return;
    outlines->push_back(std::move(placed));
  }
};

void AddIdealText(CDisplaySettings& settings, const plat::RECT& client, const OutlineSink& sink) {
  if (settings.m_bStrokeFont) {
    AddStrokeText(settings, client, sink);
  } else {
    AddTrueTypeText(settings, client, sink);
  }
}

}  // namespace

std::string EmSize::Text() const { return FixedRatio(num, den, 3); }

EmSize DrawnEm(const CDisplaySettings& settings) {
  if (!settings.m_bStrokeFont) return TrueTypeEm(settings);
  const int scale = StrokeScale(settings);
  const std::int64_t cell = CStrokeFont::CellPixels(settings.m_nFontSize / 10, scale);
  return cell > 0 ? EmSize{cell, scale} : EmSize{};
}

EmSize RequestedEm(const CDisplaySettings& settings) {
  return EmSize{std::llabs(std::int64_t{settings.m_nFontSize}) * plat::ScreenDpiY(), 720};
}

std::optional<std::int64_t> EmError(const EmSize& drawn, const EmSize& asked) {
  if (drawn.num <= 0 || asked.num <= 0 || drawn.den <= 0 || asked.den <= 0) return std::nullopt;
  // drawn / asked - 1 = (dn ad - an dd) / (an dd).
  const std::int64_t n = drawn.num * asked.den - asked.num * drawn.den;
  const std::int64_t d = asked.num * drawn.den;
  const std::int64_t q = RoundDiv((n < 0 ? -n : n) * 10000, d);
  return n < 0 ? -q : q;
}

std::string EmErrorText(const EmSize& drawn, const EmSize& asked) {
  const std::optional<std::int64_t> e = EmError(drawn, asked);
  if (!e) return {};
  const std::int64_t q = *e < 0 ? -*e : *e;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%04lld", *e < 0 ? "-" : "",
                static_cast<long long>(q / 10000), static_cast<long long>(q % 10000));
  return buffer;
}

PlacedOutline PlaceOutline(const plat::GlyphOutline& glyph, const OutlinePlacement& at) {
  PlacedOutline out;
  if (at.scaleDen <= 0) return out;
  out.points.reserve(glyph.points.size());
  for (const plat::GlyphOutline::Point& p : glyph.points)
    out.points.push_back({at.originX + RoundDiv(std::int64_t{p.x} * at.xScale, at.scaleDen),
                          at.originY - RoundDiv(std::int64_t{p.y} * at.yScale, at.scaleDen)});
  out.tags = glyph.tags;
  out.contourEnds = glyph.contourEnds;
  return out;
}

plat::RECT CoverageMap::InkBoxPixelByPixel() const {
  int left = width, top = height, right = 0, bottom = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row =
        alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  if (right <= left) return plat::RECT{};
  return plat::RECT{left, top, right, bottom};
}

plat::RECT CoverageMap::InkBox() const {
  int left = width, top = height, right = 0, bottom = 0;
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = alpha.data() + static_cast<std::size_t>(y) * w;
    // The first pixel with coverage, eight at a time up to it.
    std::size_t x = 0;
    for (std::uint64_t word; x + 8 <= w; x += 8) {
      std::memcpy(&word, row + x, 8);
      if (word != 0) break;
    }
    while (x < w && row[x] == 0) ++x;
    if (x == w) continue;
    // And the last, from the right.
    std::size_t end = w;
    for (std::uint64_t word; end >= x + 8; end -= 8) {
      std::memcpy(&word, row + end - 8, 8);
      if (word != 0) break;
    }
    while (row[end - 1] == 0) --end;
    left = std::min(left, static_cast<int>(x));
    right = std::max(right, static_cast<int>(end));
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (right <= left) return plat::RECT{};
  return plat::RECT{left, top, right, bottom};
}

void AddOutlineCoverage(CoverageMap& map, const plat::GlyphOutline& glyph,
                        const OutlinePlacement& at, const plat::RECT& clipRect) {
  const plat::RECT clip = clipRect.Intersect(plat::RECT{0, 0, map.width, map.height});
  const std::size_t n = glyph.points.size();
  if (clip.IsEmpty() || n == 0 || glyph.contourEnds.empty() || glyph.tags.size() != n ||
      at.scaleDen <= 0 || !Library())
    return;
  FT_Outline outline{};
  if (FT_Outline_New(Library(), static_cast<FT_UInt>(n),
                     static_cast<FT_Int>(glyph.contourEnds.size()), &outline) != 0)
    return;
  // Raster space has y upwards from the map's bottom edge.
  const std::int64_t bottom = std::int64_t{map.height} * 64;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x =
        at.originX + RoundDiv(std::int64_t{glyph.points[i].x} * at.xScale, at.scaleDen);
    const std::int64_t y =
        at.originY - RoundDiv(std::int64_t{glyph.points[i].y} * at.yScale, at.scaleDen);
    outline.points[i].x = static_cast<FT_Pos>(x);
    outline.points[i].y = static_cast<FT_Pos>(bottom - y);
    outline.tags[i] = static_cast<char>(glyph.tags[i]);
  }
  using ContourIndex = std::remove_reference_t<decltype(outline.contours[0])>;
  for (std::size_t k = 0; k < glyph.contourEnds.size(); ++k)
    outline.contours[k] = static_cast<ContourIndex>(glyph.contourEnds[k]);
  // FT_Outline_New's arrays stay the outline's own (FT_OUTLINE_OWNER), for
  // FT_Outline_Done to free.
  if (glyph.evenOdd) outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;

  // Only outlines that reach the clip are rendered (and FreeType is never
  // handed coordinates far outside the map).
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const std::int64_t clipBottom = std::int64_t{map.height - clip.bottom} * 64;
  const std::int64_t clipTop = std::int64_t{map.height - clip.top} * 64;
  const bool reaches = box.xMax > std::int64_t{clip.left} * 64 &&
                       box.xMin < std::int64_t{clip.right} * 64 && box.yMax > clipBottom &&
                       box.yMin < clipTop;
  if (reaches && FT_Outline_Check(&outline) == 0) {
    SpanTarget target{&map};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &AddSpans;
    params.user = &target;
    params.clip_box =
        FT_BBox{clip.left, map.height - clip.bottom, clip.right, map.height - clip.top};
    FT_Outline_Render(Library(), &outline, &params);
  }
  FT_Outline_Done(Library(), &outline);
}

IdealText IdealImage(CDisplaySettings& settings, int width, int height) {
  IdealText out;
  out.image = plat::Bitmap::Create(width, height);
  if (!out.image) return out;
  const plat::RECT client{0, 0, width, height};
  out.coverage = CoverageMap(width, height);
  out.em = DrawnEm(settings);
  out.requestedEm = RequestedEm(settings);
  AddIdealText(settings, client, IdealSink{&out.coverage, &out.outlines});

  // Background and frame as the display paints them, the text blended over
  // whatever lies below it.
  plat::MemoryDC dc;
  dc.SelectBitmap(out.image.get());
  dc.FillSolidRect(client, settings.m_clrBack);
  dc.Draw3dRect(client, kFrameColour, kFrameColour);
  dc.SelectBitmap(nullptr);
  const plat::Pixel text = plat::SwapRedBlue(settings.m_clrText) & 0xFFFFFF;
  // At a gamma other than 100 the blend is in light, as the display's is.
  const plat::GammaCurve* curve = plat::GammaCurve::For(settings.m_nGamma);
  const auto blend = [&](plat::Pixel below, unsigned a) {
    return curve ? curve->Mix(below, text, a) : BlendLinear(below, text, a);
  };
  // Most of the text lies on the background: its blends are made once.
  const plat::Pixel back = plat::SwapRedBlue(settings.m_clrBack) & 0xFFFFFF;
  std::array<plat::Pixel, 256> overBack;
  for (unsigned a = 0; a < 256; ++a) overBack[a] = blend(back, a);
  // Only the ink's box has coverage.
  plat::RECT box = out.coverage.InkBox();
  for (int y = box.top; y < box.bottom; ++y) {
    plat::Pixel* row = out.image->row(y);
    for (int x = box.left; x < box.right; ++x)
      if (const unsigned a = out.coverage.At(x, y)) row[x] = row[x] == back ? overBack[a] : blend(row[x], a);
  }

  if (!box.IsEmpty()) {
    box = plat::RECT{box.left - kScoreMargin, box.top - kScoreMargin, box.right + kScoreMargin,
                     box.bottom + kScoreMargin};
    box = box.Intersect(plat::RECT{1, 1, width - 1, height - 1});
  }
  out.box = box;
  return out;
}

std::vector<PlacedOutline> IdealOutlines(CDisplaySettings& settings, int width, int height) {
  std::vector<PlacedOutline> outlines;
  if (width <= 0 || height <= 0) return outlines;
  AddIdealText(settings, plat::RECT{0, 0, width, height}, IdealSink{nullptr, &outlines});
  return outlines;
}

namespace {

bool LaidOutAsBilevel(const DisplayValues& values) {
  CDisplaySettings s(values.m_nFontSize);
  s.SetValues(values);
  const plat::FontInstance* bilevel = s.m_font.instance();
  const ModeFont mode = MakeModeFont(s);
  return bilevel && mode.font && SameLayout(*bilevel, *mode.font, s.m_strText);
}

}  // namespace

DisplayValues IdealValues(const DisplayValues& values) {
  if (values.m_strFontFace == kStrokeFontFace) return values;
  const DisplayValues defaults;
  DisplayValues key = values;
  // TYPE III lays the ideal out with its large font: made at its factor,
  // on its path. FreeType's modes with their own font: grayscale, LCD in
  // rows or in columns, with or without stem darkening; where it places
  // every glyph as the bilevel font does (a face whose hints do not move
  // its advances), theirs is the bilevel text's. Every other mode, with the
  // display font.
  const bool typeIII = values.m_nAntiType == kModeTypeIII;
  const bool freetype = CDisplaySettings::IsFreeTypeMode(values.m_nAntiType) && !LaidOutAsBilevel(values);
  const bool lcd = values.m_nAntiType == kModeFreeTypeLcd;
  key.m_nAntiType = typeIII || freetype ? values.m_nAntiType : kModePlain;
  if (!typeIII) {
    key.m_nOverType = defaults.m_nOverType;
    key.m_nWinOptimize = defaults.m_nWinOptimize;
  }
  key.m_nSikiiLevel = defaults.m_nSikiiLevel;
  key.m_nRangeType = defaults.m_nRangeType;
  key.m_nGraLevel = defaults.m_nGraLevel;
  key.m_nAbstRange = defaults.m_nAbstRange;
  key.m_nAfterDraw = defaults.m_nAfterDraw;
  key.m_nStrokePenDivisor = defaults.m_nStrokePenDivisor;
  const bool vertical = values.m_nLcdOrder == kLcdOrderVerticalRgb || values.m_nLcdOrder == kLcdOrderVerticalBgr;
  key.m_nLcdOrder = lcd && vertical ? kLcdOrderVerticalRgb : defaults.m_nLcdOrder;
  key.m_nLcdFilter = defaults.m_nLcdFilter;
  if (!freetype) key.m_nStemDarkening = defaults.m_nStemDarkening;
  return key;
}

double CoverageScore::Mae() const {
  return pixels > 0 ? static_cast<double>(channelErrorSum) / (3.0 * static_cast<double>(pixels))
                    : 0.0;
}

double CoverageScore::Off10() const {
  return pixels > 0 ? static_cast<double>(offPixels) / static_cast<double>(pixels) : 0.0;
}

std::string CoverageScore::MaeText() const { return FixedRatio(channelErrorSum, 3 * pixels, 3); }

std::string CoverageScore::Off10Text() const { return FixedRatio(offPixels, pixels, 4); }

std::string CoverageScore::ToString() const {
  std::string text = "mae=" + MaeText() + " off10=" + Off10Text() +
                     " pixels=" + std::to_string(pixels) + " box=" + std::to_string(box.left) +
                     "," + std::to_string(box.top) + "," + std::to_string(box.Width()) + "," +
                     std::to_string(box.Height());
  if (em.num > 0) text += " em=" + em.Text() + " em-error=" + EmErrorText(em, requestedEm);
  return text;
}

namespace {

// One pixel's part of a score: its channels' differences from the ideal's
// pixel, and whether one of them is off by more than 10 %.
void AddPixelDifference(CoverageScore& score, plat::Pixel rendered, plat::Pixel ideal) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((rendered >> shift) & 0xFF), b = static_cast<int>((ideal >> shift) & 0xFF);
    const int d = a > b ? a - b : b - a;
    score.channelErrorSum += d;
    largest = std::max(largest, d);
  }
  if (10 * largest > 255) ++score.offPixels;
}

}  // namespace

CoverageScore ScoreAgainstPixelByPixel(const plat::Bitmap& rendering, const plat::Bitmap& ideal,
                                       const plat::RECT& box) {
  CoverageScore score;
  score.box = box.Intersect(rendering.bounds()).Intersect(ideal.bounds());
  for (int y = score.box.top; y < score.box.bottom; ++y) {
    const plat::Pixel* r = rendering.row(y);
    const plat::Pixel* i = ideal.row(y);
    for (int x = score.box.left; x < score.box.right; ++x) AddPixelDifference(score, r[x], i[x]);
  }
  score.pixels = std::int64_t{score.box.Width()} * score.box.Height();
  return score;
}

CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const plat::Bitmap& ideal,
                           const plat::RECT& box) {
  CoverageScore score;
  score.box = box.Intersect(rendering.bounds()).Intersect(ideal.bounds());
  for (int y = score.box.top; y < score.box.bottom; ++y) {
    const plat::Pixel* r = rendering.row(y) + score.box.left;
    const plat::Pixel* i = ideal.row(y) + score.box.left;
    const int n = score.box.Width();
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: the channels' absolute differences summed
    // (psadbw, the fourth byte masked off in both), and the pixels one of
    // whose channels differs by more than 25 counted.
    const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
    const __m128i tenPercent = _mm_set1_epi8(25);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    std::int64_t within = 0;  // pixels of the blocks no channel of which is off
    for (; x + 4 <= n; x += 4) {
      const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x)), channels);
      const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(i + x)), channels);
      sums = _mm_add_epi64(sums, _mm_sad_epu8(a, b));
      const __m128i d = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
      const __m128i over = _mm_subs_epu8(d, tenPercent);  // non-zero in a channel off by 26 or more
      const int ok = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(over, zero)));
      within += std::popcount(static_cast<unsigned>(ok));
    }
    score.offPixels += x - within;
    std::int64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
    score.channelErrorSum += halves[0] + halves[1];
#endif
    for (; x < n; ++x) AddPixelDifference(score, r[x], i[x]);
  }
  score.pixels = std::int64_t{score.box.Width()} * score.box.Height();
  return score;
}

CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const IdealText& ideal) {
  if (!ideal.image) return CoverageScore{};
  CoverageScore score = ScoreAgainst(rendering, *ideal.image, ideal.box);
  score.em = ideal.em;
  score.requestedEm = ideal.requestedEm;
  return score;
}
