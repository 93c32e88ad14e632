#include "waterproof/wave_proof.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "render/antialias.h"
#include "settings/apply_option.h"
#include "strokefont/glyph_set.h"
#include "test_util.h"

namespace {

using plat::COLORREF;
using plat::Pixel;
using plat::RECT;
using testutil::Sjis;

constexpr const char* kFace = "IPAPGothic";
constexpr int kW = 314, kH = 170;  // the view's size in its dialog at 96 dpi
const std::string kText = "The quick brown fox 0123";

std::string Label(int points) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", points);
  return text;
}

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The height of a text's extent in a face at a size in tenths of a point.
int LineHeight(int tenths, std::string_view text) {
  plat::Font font;
  EXPECT_TRUE(font.CreatePointFont(tenths, kFace));
  plat::MemoryDC dc;
  dc.SelectFont(font);
  return dc.GetTextExtent(text).cy;
}

struct Proof : CWaveProof {
  Proof(int w = kW, int h = kH) {
    SetClientSize(w, h);
    SetDrawFont(kFace, 60);
    SetDrawText(kText);
  }
  int Paint() {
    plat::ClientDC dc(this);
    return DrawWaterfall(&dc);
  }
  const plat::Bitmap& Pixels() const { return *backing(); }
  Pixel At(int x, int y) const { return Pixels().row(y)[x]; }
  Pixel Back() const { return SwapRedBlue(m_clrBack); }
  bool IsBlank() const {
    const plat::Bitmap& bm = Pixels();
    return std::all_of(bm.bits(), bm.bits() + bm.width() * bm.height(),
                       [this](Pixel p) { return p == Back(); });
  }
  // Whether any pixel of columns x0 .. x1 - 1, rows y0 .. y1 - 1 differs
  // from the background.
  bool Ink(int x0, int y0, int x1, int y1) const {
    for (int y = std::max(y0, 0); y < std::min(y1, Pixels().height()); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, Pixels().width()); ++x)
        if (At(x, y) != Back()) return true;
    return false;
  }
};

// Where the lines of a waterfall go, worked out from the font's line
// heights: the first at the top of the area, each next one its height and
// the gap lower, from the start size in steps of a point while the size is
// below 73 points and the line starts above the bottom of the area.
struct Layout {
  std::vector<int> sizes, ys, heights;
};

Layout Lines(const RECT& rc, int start, int gap, const std::function<int(int)>& heightOf) {
  Layout l;
  for (int s = start, y = rc.top; s < 730 && y < rc.bottom; s += 10) {
    const int h = heightOf(s);
    l.sizes.push_back(s);
    l.ys.push_back(y);
    l.heights.push_back(h);
    y += h + gap;
  }
  return l;
}

Layout TrueTypeLines(const Proof& p) {
  const int f = p.OversamplingFactor();
  const bool oversampled = p.m_nAntiType == kModeTypeIII;
  return Lines(p.WaterfallRect(), p.m_nFontSize, 4, [&](int s) {
    if (!oversampled) return LineHeight(s, p.m_strText);
    return p.m_strText.empty() ? 0 : LineHeight(s * f, p.m_strText) / f;  // nothing to draw
  });
}

int TrueTypeLabelHeight(const Proof& p) {
  const int f = p.OversamplingFactor();
  return LineHeight(std::min(p.m_nFontSize, 80) * f, "99") / f;
}

// The labels alone, drawn where the waterfall puts them, on a blank window
// of the same size.
std::unique_ptr<plat::Window> TrueTypeLabels(Proof& p, const Layout& l) {
  auto w = std::make_unique<plat::Window>(kW, kH);
  plat::ClientDC dc(w.get());
  dc.FillSolidRect(w->GetClientRect(), p.m_clrBack);
  const RECT rc = p.WaterfallRect();
  const bool offscreen = p.m_nWinOptimize != 0;
  const int tx = rc.left + (offscreen ? 16 : 20);
  const int ls = std::min(p.m_nFontSize, 80), f = p.OversamplingFactor();
  const int labelH = TrueTypeLabelHeight(p);
  CPicture pic;
  pic.Create(kW, kH);
  pic.Fill(p.Back());
  plat::MemoryDC scratch;
  for (std::size_t k = 0; k < l.ys.size(); ++k) {
    const int y = l.ys[k] + FloorHalf(l.heights[k] - labelH) + 1;
    const std::string label = Label(l.sizes[k] / 10);
    if (offscreen) {
      p.DrawProofLine(ls, &scratch, &pic, p.m_strFontFace, f, rc.left, y, tx - 2, rc.Height(), label,
                      p.m_clrBack, p.m_clrText);
    } else {
      p.DrawProofLineDC(ls, &dc, p.m_strFontFace, f, rc.left, y, tx - 2, rc.Height(), label,
                        p.m_clrBack, p.m_clrText);
    }
  }
  if (offscreen) BitBltTo(&pic, &dc, 0, 0, kW, kH);
  return w;
}

// Columns 0 .. x1 - 1 of the waterfall equal those of the window.
bool SameColumns(const Proof& p, const plat::Window& w, int x1) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < x1; ++x)
      if (p.At(x, y) != w.backing()->row(y)[x]) return false;
  return true;
}

struct WaterfallCase {
  int start, mode, path, overType, height;
  int lines;  // expected line count; -1: only what the font's heights give
  std::string text;
};

std::string Describe(const WaterfallCase& c) {
  std::ostringstream s;
  s << "start " << c.start << " mode " << c.mode << " path " << c.path << " over-type "
    << c.overType << " height " << c.height << " text '" << c.text << "'";
  return s.str();
}

// Sizes, labels and where they go, in every mode and on both paths.
TEST(Waterfall, LinesAndLabels) {
  const WaterfallCase cases[] = {
      {720, 3, 1, 2, kH, 1, kText},    // 72 points: one line, labelled 72
      {720, 99, 0, 2, kH, 1, kText},
      {650, 3, 1, 2, 1000, 8, kText},  // sizes stop at 72 points with room left
      {650, 0, 0, 0, 1000, 8, kText},
      {650, 1, 1, 2, 1000, 8, kText},
      {60, 3, 0, 2, kH, -1, kText},    // labels at 6 points, lines to the bottom
      {60, 3, 1, 5, kH, -1, kText},
      {60, 99, 1, 2, kH, -1, kText},
      {60, 99, 0, 0, kH, -1, kText},
      {60, 1, 0, 2, kH, -1, kText},
      {60, 2, 1, 1, kH, -1, kText},
      {90, 2, 0, 3, kH, -1, kText},
      // An empty text in TYPE III has lines 0 high: the labels sit above
      // their lines by half the label height, rounded toward minus infinity.
      {80, 3, 1, 2, kH, -1, ""},
      {80, 3, 0, 2, kH, -1, ""},
  };
  for (const WaterfallCase& c : cases) {
    Proof p(kW, c.height);
    p.SetDrawText(c.text);
    p.SetDrawFont(kFace, c.start);
    p.m_nAntiType = c.mode;
    p.m_nWinOptimize = c.path;
    p.m_nOverType = c.overType;
    const int lines = p.Paint();
    const Layout l = TrueTypeLines(p);
    ASSERT_EQ(lines, static_cast<int>(l.ys.size())) << Describe(c);
    if (c.lines != -1) {
      ASSERT_EQ(lines, c.lines) << Describe(c);
    }
    // The label column holds the labels and nothing else.
    const int tx = 3 + (c.path ? 16 : 20);
    const auto labels = TrueTypeLabels(p, l);
    ASSERT_TRUE(SameColumns(p, *labels, tx)) << Describe(c);
    // The text of each line lies right of the column, in the line's rows
    // (oversampled text stops at the height of the area, counted from the
    // top of the window); below the last line there is only background.
    for (std::size_t k = 0; k < l.ys.size() && !c.text.empty(); ++k) {
      if (l.ys[k] + l.heights[k] > p.WaterfallRect().Height()) continue;
      ASSERT_TRUE(p.Ink(tx, l.ys[k], kW, l.ys[k] + l.heights[k])) << Describe(c) << " line " << k;
    }
    const int bottom = l.ys.back() + l.heights.back();
    ASSERT_FALSE(p.Ink(tx, bottom, kW, c.height)) << Describe(c);
  }
}

// The two paths draw the same lines; the off-screen path's label column is
// 16 pixels wide, the direct path's 20, so its text lies 4 pixels further
// left.
TEST(Waterfall, LabelColumnOfEachPath) {
  for (int mode : {0, 3, 99})
    for (int start : {60, 140}) {
      Proof off, direct;
      for (Proof* p : {&off, &direct}) {
        p->SetDrawFont(kFace, start);
        p->m_nAntiType = mode;
      }
      off.m_nWinOptimize = 1;
      ASSERT_EQ(off.Paint(), direct.Paint());
      const int xEnd = off.WaterfallRect().Width() - 4;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < 17; ++x) ASSERT_EQ(off.At(x, y), direct.At(x, y)) << mode << " " << x << "," << y;
        for (int x = 17; x < 19; ++x) ASSERT_EQ(off.At(x, y), off.Back()) << mode << " " << x << "," << y;
        for (int x = 17; x < 23; ++x) ASSERT_EQ(direct.At(x, y), direct.Back()) << mode << " " << x << "," << y;
        for (int x = 19; x < xEnd; ++x) ASSERT_EQ(off.At(x, y), direct.At(x + 4, y)) << mode << " " << x << "," << y;
      }
    }
}

// Labels are oversampled whatever the mode; text without anti-aliasing has
// only the two colours.
TEST(Waterfall, LabelsAreOversampledInMode99) {
  for (int path : {0, 1}) {
    Proof p;
    p.m_nAntiType = kModeOff;
    p.m_nWinOptimize = path;
    p.m_clrText = 0x202020;
    p.Paint();
    const int tx = 3 + (path ? 16 : 20);
    bool blendedLabel = false;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < tx; ++x) {
        const Pixel px = p.At(x, y);
        blendedLabel |= px != p.Back() && px != SwapRedBlue(p.m_clrText);
      }
      for (int x = tx; x < kW; ++x) {
        const Pixel px = p.At(x, y);
        ASSERT_TRUE(px == p.Back() || px == SwapRedBlue(p.m_clrText)) << path << " " << x << "," << y;
      }
    }
    EXPECT_TRUE(blendedLabel) << path;
  }
}

// A mode an option file can hold but that draws nothing: no text, no label,
// and each step moves down by the gap alone.
TEST(Waterfall, UnknownModeDrawsNothingAndStepsByTheGap) {
  struct Case {
    int mode, start, height, steps;
  } cases[] = {
      {7, 60, kH, 41},   // y = 3, 7, ... 163: 41 steps above the bottom at 167
      {6, 60, 60, 14},   // y = 3 .. 55 below 57
      {-1, 720, kH, 1},  // one size only
      {100, 650, 1000, 8},
  };
  for (const Case& c : cases)
    for (int path : {0, 1}) {
      Proof p(kW, c.height);
      p.SetDrawFont(kFace, c.start);
      p.m_nAntiType = c.mode;
      p.m_nWinOptimize = path;
      EXPECT_EQ(p.Paint(), c.steps) << c.mode << " " << path;
      EXPECT_TRUE(p.IsBlank()) << c.mode << " " << path;
    }
}

TEST(Waterfall, ConstructionSurfaceAndNullContext) {
  CWaveProof proof;
  EXPECT_EQ(proof.m_nFontSize, 80);
  EXPECT_EQ(proof.LabelSize(), 80);
  EXPECT_FALSE(proof.m_picture.IsValid());  // made at the first TrueType paint
  EXPECT_EQ(proof.DrawWaterfall(nullptr), 0);
  proof.SetClientSize(200, 100);
  proof.SetDrawText("x");
  plat::ClientDC dc(&proof);
  proof.m_bMultiLine = true;
  proof.DrawWaterfall(&dc);
  EXPECT_FALSE(proof.m_bMultiLine);  // single line while painting
  ASSERT_TRUE(proof.m_picture.IsValid());
  EXPECT_EQ(proof.m_picture.Width(), 200);
  EXPECT_EQ(proof.m_picture.Height(), 100);
  // The surface keeps its first size.
  proof.SetClientSize(300, 150);
  plat::ClientDC dc2(&proof);
  proof.DrawWaterfall(&dc2);
  EXPECT_EQ(proof.m_picture.Width(), 200);
  // Label sizes: the start size, at most 8 points.
  for (auto [start, label] : {std::pair{60, 60}, {70, 70}, {80, 80}, {90, 80}, {720, 80}}) {
    proof.SetDrawFont(kFace, start);
    EXPECT_EQ(proof.LabelSize(), label) << start;
  }
}

// ---------------------------------------------------------------------------
// The stroke font

// A glyph set of boxes for the digits and the Latin capitals (full-width,
// so that half-width text finds them too).
std::unique_ptr<CGlyphSet> BoxGlyphs() {
  std::vector<std::uint8_t> index(CGlyphSet::kCodeIndexSize, 0), banks(CGlyphSet::kBankTableSize, 0xFF);
  std::vector<std::uint8_t> strokes = {0, 0};  // no glyph starts at offset 0
  auto add = [&](int jis) {
    const int n = ((jis >> 8) - 0x21) * 94 + ((jis & 0xFF) - 0x21);
    const std::size_t offset = strokes.size();
    index[2 * static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(offset >> 8);
    index[2 * static_cast<std::size_t>(n) + 1] = static_cast<std::uint8_t>(offset & 0xFF);
    // move, three lines, last line: a box from (16, 16) to (100, 100)
    strokes.insert(strokes.end(), {16, 16, 100, 16 | 0x80, 100, 100 | 0x80, 16, 100 | 0x80,
                                   16 | 0x80, 16 | 0x80});
  };
  for (int c = 0x2330; c <= 0x2339; ++c) add(c);
  for (int c = 0x2341; c <= 0x235A; ++c) add(c);
  std::string error;
  auto set = CGlyphSet::FromBytes(CGlyphSet::Serialize(128, index, banks, strokes), &error);
  EXPECT_TRUE(set) << error;
  return set;
}

struct StrokeProof : Proof {
  StrokeProof() { SetDrawFont(kStrokeFontFace, 60); }
};

TEST(StrokeWaterfall, WithoutGlyphDataOnlyTheBackground) {
  for (int mode : {0, 3, 99})
    for (int path : {0, 1}) {
      StrokeProof p;
      p.m_strokeFont.FreeFontData();
      p.m_nAntiType = mode;
      p.m_nWinOptimize = path;
      EXPECT_EQ(p.Paint(), 67) << mode << " " << path;  // every size, 2 pixels apart
      EXPECT_TRUE(p.IsBlank()) << mode << " " << path;
    }
}

// Lines and labels of the stroke font, on both paths (the stroke font has
// one): the text in steps of its own height and 2 pixels, the labels in the
// 16-pixel column, centred one pixel higher than the TrueType ones and
// always oversampled.
TEST(StrokeWaterfall, LinesAndLabels) {
  const auto glyphs = BoxGlyphs();
  ASSERT_TRUE(glyphs);
  struct Case {
    int start, mode, overType;
    std::string text;
  } cases[] = {{60, 3, 2, "AB 12"}, {60, 0, 1, "AB 12"}, {720, 99, 2, "AB 12"}, {200, 1, 3, "Q"},
               {80, 3, 2, ""}};
  for (const Case& c : cases)
    for (int path : {0, 1}) {
      StrokeProof p;
      p.m_strokeFont.Attach(*glyphs);
      p.SetDrawFont(kStrokeFontFace, c.start);
      p.SetDrawText(c.text);
      p.m_nAntiType = c.mode;
      p.m_nOverType = c.overType;
      p.m_nWinOptimize = path;
      const int lines = p.Paint();

      const RECT rc = p.WaterfallRect();
      const int factor = p.OversamplingFactor();
      const int f = (c.mode == 0 || c.mode == 99) ? 1 : factor;
      const int lp = std::min(c.start, 80) / 10;
      plat::MemoryDC scratch;
      auto height = [&](std::string_view text, int pt, int scale) {
        return p.m_strokeFont.DrawString(&scratch, 0, 0, 1, 1, text, pt, scale);
      };
      const Layout l = Lines(rc, c.start, 2, [&](int s) { return c.text.empty() ? 0 : height(c.text, s / 10, f); });
      ASSERT_EQ(lines, static_cast<int>(l.ys.size())) << c.start << " " << c.mode;
      const int labelH = height("99", lp, f);

      // The labels alone, one after the other, on a blank window.
      plat::Window w(kW, kH);
      plat::ClientDC dc(&w);
      dc.FillSolidRect(w.GetClientRect(), p.m_clrBack);
      dc.SetBkColor(p.m_clrBack);
      dc.SetTextColor(p.m_clrText);
      const int tx = rc.left + 16;
      for (std::size_t k = 0; k < l.ys.size(); ++k) {
        const int y = l.ys[k] + FloorHalf(l.heights[k] - labelH) - 1;
        CDisplaySettings::DrawStrokeLines(p.m_strokeFont, &dc, rc.left, y, tx - 2, l.ys[k] + l.heights[k],
                                          Label(l.sizes[k] / 10), lp, factor);
      }
      ASSERT_TRUE(SameColumns(p, w, tx)) << c.start << " " << c.mode << " " << path;
      // Labels blend; the text only where it is oversampled.
      auto blended = [&](int x0, int x1) {
        for (int y = 0; y < kH; ++y)
          for (int x = x0; x < x1; ++x)
            if (p.At(x, y) != p.Back() && p.At(x, y) != SwapRedBlue(p.m_clrText)) return true;
        return false;
      };
      EXPECT_TRUE(blended(0, tx));
      if (!c.text.empty()) {
        EXPECT_EQ(blended(tx + 1, kW), f > 1);
      }
      if (!c.text.empty()) {
        for (std::size_t k = 0; k < l.ys.size(); ++k)
          ASSERT_TRUE(p.Ink(tx + 1, l.ys[k], kW, l.ys[k] + l.heights[k])) << c.start << " line " << k;
      }
    }
}

// ---------------------------------------------------------------------------
// One text oversampled

struct ProofLineCase {
  std::string text;
  int tenths, factor;
  int x, y, xLimit, yLimit;
};

std::string Describe(const ProofLineCase& c) {
  std::ostringstream s;
  s << "'" << plat::cp932::ToUtf8(c.text) << "' size " << c.tenths << " factor " << c.factor
    << " at " << c.x << "," << c.y << " limits " << c.xLimit << "," << c.yLimit;
  return s.str();
}

std::vector<ProofLineCase> ProofLineCases() {
  std::vector<ProofLineCase> cases;
  const std::string texts[] = {"The quick brown fox", std::string("いろはにほへと　漢字"), "iIl1|", "99",
                               std::string("ｱｲｳ") + "j,", "a\nb"};
  int k = 0;
  for (const std::string& t : texts)
    for (int factor : {1, 2, 4, 8, 16, 64})
      for (int tenths : {60, 80, 135, 200}) {
        if (factor == 64 && tenths > 80) continue;  // the plain image gets too large
        ++k;
        // Inside, off the left and top edges, and cut by the limits.
        const int x = (k % 4 == 0) ? -9 : (k % 4 == 1 ? 3 : 40);
        const int y = (k % 3 == 0) ? -6 : (k % 3 == 1 ? 2 : 15);
        const int xLimit = (k % 5 == 0) ? 17 : 140;
        const int yLimit = (k % 7 == 0) ? 12 : 40;
        cases.push_back({t, tenths, factor, x, y, xLimit, yLimit});
      }
  return cases;
}

void FillPattern(CPicture& pic, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < pic.Width() * pic.Height(); ++i) pic.Bits()[i] = rng() & 0xFFFFFF;
}

// The bounded-memory forms give exactly the pixels and results of the plain
// large-image method, into a surface (also through a narrowed clip
// rectangle), into a device context, single- and multi-line.
TEST(ProofLine, MatchesTheReference) {
  CWaveProof proof;
  for (const ProofLineCase& c : ProofLineCases())
    for (bool multi : {false, true}) {
      proof.m_bMultiLine = multi;
      const COLORREF back = 0xFFAAAD, text = 0x000080;
      // Into a surface over a pattern, clipped.
      CPicture a, b;
      ASSERT_TRUE(a.Create(150, 50));
      ASSERT_TRUE(b.Create(150, 50));
      FillPattern(a, 11);
      FillPattern(b, 11);
      a.SetClipRect(5, 1, 130, 45);
      b.SetClipRect(5, 1, 130, 45);
      plat::MemoryDC scratch;
      const int ra = proof.DrawProofLine(c.tenths, &scratch, &a, kFace, c.factor, c.x, c.y, c.xLimit,
                                         c.yLimit, c.text, back, text);
      const int rb = proof.DrawProofLineReference(c.tenths, &scratch, &b, kFace, c.factor, c.x, c.y,
                                                  c.xLimit, c.yLimit, c.text, back, text);
      ASSERT_EQ(ra, rb) << Describe(c);
      ASSERT_TRUE(std::equal(a.Bits(), a.Bits() + 150 * 50, b.Bits())) << Describe(c);
      // Into device contexts: the surface form without a surface, and the
      // device-context form.
      for (bool dcForm : {false, true}) {
        plat::Window wa(160, 60), wb(160, 60);
        plat::ClientDC da(&wa), db(&wb);
        da.FillSolidRect(wa.GetClientRect(), 0x336699);
        db.FillSolidRect(wb.GetClientRect(), 0x336699);
        const int rc = dcForm ? proof.DrawProofLineDC(c.tenths, &da, kFace, c.factor, c.x, c.y, c.xLimit,
                                                      c.yLimit, c.text, back, text)
                              : proof.DrawProofLine(c.tenths, &da, nullptr, kFace, c.factor, c.x, c.y,
                                                    c.xLimit, c.yLimit, c.text, back, text);
        const int rd = dcForm ? proof.DrawProofLineDCReference(c.tenths, &db, kFace, c.factor, c.x, c.y,
                                                               c.xLimit, c.yLimit, c.text, back, text)
                              : proof.DrawProofLineReference(c.tenths, &db, nullptr, kFace, c.factor,
                                                             c.x, c.y, c.xLimit, c.yLimit, c.text, back,
                                                             text);
        ASSERT_EQ(rc, rd) << Describe(c) << " dc form " << dcForm;
        ASSERT_TRUE(std::equal(wa.backing()->bits(), wa.backing()->bits() + 160 * 60, wb.backing()->bits()))
            << Describe(c) << " dc form " << dcForm << " multi " << multi;
      }
    }
}

// What tells the two forms apart: empty blocks, and the height of several
// lines.
TEST(ProofLine, TheTwoFormsDiffer) {
  CWaveProof proof;
  const int h = LineHeight(200 * 4, "Ag") / 4;
  plat::Window surfaceForm(120, 70), dcForm(120, 70);
  plat::ClientDC ds(&surfaceForm), dd(&dcForm);
  for (plat::DC* dc : {&ds, &dd}) dc->FillSolidRect(RECT{0, 0, 120, 70}, 0x00FF00);
  EXPECT_EQ(proof.DrawProofLine(200, &ds, nullptr, kFace, 4, 2, 2, 120, 70, "Ag", 0xFFFFFF, 0), h);
  EXPECT_EQ(proof.DrawProofLineDC(200, &dd, kFace, 4, 2, 2, 120, 70, "Ag", 0xFFFFFF, 0), h);
  // The top-left block has no ink: left green by the one, background by
  // the other.
  EXPECT_EQ(surfaceForm.backing()->row(2)[2], SwapRedBlue(0x00FF00));
  EXPECT_EQ(dcForm.backing()->row(2)[2], SwapRedBlue(0xFFFFFF));

  // Two lines: one line's height from the surface form, both from the
  // device-context form; both draw both lines.
  proof.m_bMultiLine = true;
  EXPECT_EQ(proof.DrawProofLine(200, &ds, nullptr, kFace, 4, 2, 2, 120, 70, "Ag\nAg", 0xFFFFFF, 0), h);
  EXPECT_EQ(proof.DrawProofLineDC(200, &dd, kFace, 4, 2, 2, 120, 70, "Ag\nAg", 0xFFFFFF, 0),
            LineHeight(200 * 4, "Ag") * 2 / 4);
  proof.m_bMultiLine = false;
  // Nothing to draw on, or nothing to draw.
  EXPECT_EQ(proof.DrawProofLine(200, nullptr, nullptr, kFace, 4, 0, 0, 9, 9, "Ag", 0, 0), 0);
  EXPECT_EQ(proof.DrawProofLineDC(200, &dd, kFace, 4, 0, 0, 9, 9, "", 0, 0), 0);
}

// 72 points at 64 times: a text of 4,608 points, far beyond any plain
// image, is still drawn, and exactly as high as a line of it.
TEST(ProofLine, Factor64At72PointsIsDrawn) {
  CWaveProof proof;
  const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
  const int h = LineHeight(720 * 64, line) / 64;
  for (bool dcForm : {false, true}) {
    plat::Window w(400, 200);
    plat::ClientDC dc(&w);
    dc.FillSolidRect(RECT{0, 0, 400, 200}, 0xFFFFFF);
    CPicture pic;
    ASSERT_TRUE(pic.Create(400, 200));
    pic.Fill(0xFFFFFF);
    const int r = dcForm ? proof.DrawProofLineDC(720, &dc, kFace, 64, 3, 3, 394, 194, line, 0xFFFFFF, 0)
                         : proof.DrawProofLine(720, &dc, &pic, kFace, 64, 3, 3, 394, 194, line, 0xFFFFFF, 0);
    EXPECT_EQ(r, h);
    EXPECT_FALSE(testutil::InkBox(dcForm ? *w.backing() : *pic.BitmapHandle(), 0xFFFFFF).IsEmpty());
    const int ref = dcForm ? proof.DrawProofLineDCReference(720, &dc, kFace, 64, 3, 3, 394, 194, line, 0xFFFFFF, 0)
                           : proof.DrawProofLineReference(720, &dc, &pic, kFace, 64, 3, 3, 394, 194, line, 0xFFFFFF, 0);
    EXPECT_EQ(ref, 0);
  }
}

// The waterfall scrolls down to its 72-point line: ContentHeight is the
// height of a window that shows every size, and a window scrolled down by
// k pixels shows that window's rows from k on (the lines above it measured,
// not drawn). Where a filter reads beyond the window's top edge, and at the
// bottom, where a shorter window stops drawing, the rows may differ.
TEST(Waterfall, ScrolledWindowShowsTheWholeWaterfallsRows) {
  const auto glyphs = BoxGlyphs();
  ASSERT_TRUE(glyphs);
  struct Case {
    bool stroke;
    int start, mode, path, overType;
  } cases[] = {{false, 60, 0, 0, 2},  {false, 60, 3, 0, 2}, {false, 60, 3, 1, 4}, {false, 200, 1, 1, 2},
               {false, 60, 2, 0, 1},  {false, 120, 99, 1, 2}, {false, 60, 7, 0, 2}, {false, 60, 4, 0, 2},
               {false, 90, 5, 1, 2},  {true, 60, 3, 0, 2},    {true, 60, 0, 1, 2}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.stroke ? "stroke" : "TrueType") + " start " + std::to_string(c.start) +
                             " mode " + std::to_string(c.mode) + " path " + std::to_string(c.path);
    auto set = [&](Proof& p) {
      if (c.stroke) {
        p.m_strokeFont.Attach(*glyphs);
        p.SetDrawFont(kStrokeFontFace, c.start);
      } else {
        p.SetDrawFont(kFace, c.start);
      }
      p.m_nAntiType = c.mode;
      p.m_nWinOptimize = c.path;
      p.m_nOverType = c.overType;
    };
    Proof measure;
    set(measure);
    const int content = measure.ContentHeight();
    ASSERT_GT(content, kH) << name;
    Proof whole(kW, content);
    set(whole);
    EXPECT_EQ(whole.ContentHeight(), content) << name;
    EXPECT_EQ(whole.Paint(), (730 - c.start) / 10) << name;  // every size to 72 points
    const int margin = 3;
    EXPECT_FALSE(whole.Ink(0, content - margin, kW, content)) << name;  // the margin below the last line
    if (!c.stroke && c.mode != 99 && c.mode < 6) {
      EXPECT_TRUE(whole.Ink(0, content - 40, kW, content)) << name;  // the 72-point line
    }
    // The filters and the stroke font's rasteriser treat the window's top
    // edge as an edge of their image.
    const int top = c.stroke || c.mode == 1 || c.mode == 2 ? 4 : 0;
    const int bottom = kH - 2 * margin - 6;
    for (const int k : {0, 37, 211, content - kH}) {
      if (k > content - kH) continue;
      Proof part;
      set(part);
      part.m_nScrollY = k;
      part.Paint();
      int differing = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kW; ++x) differing += part.At(x, y) != whole.At(x, y + k);
      EXPECT_EQ(differing, 0) << name << " scrolled by " << k;
    }
  }
}

// ---------------------------------------------------------------------------
// Settings from a record

TEST(WaterProofShow, FillsTheBlockAndPaintsAtOnce) {
  COptionItem rec;
  rec.m_strCaption = "tab\there";
  rec.m_strFontFace = kFace;
  rec.m_nFontSize = 300;  // the dialog's start size is used instead
  rec.m_clrText = 0x112233;
  rec.m_clrBack = 0xDDEEFF;
  rec.m_nAntiType = 2;
  rec.m_nTtfAntion = 0;
  rec.m_nSikiiLevel = 0x5000;
  rec.m_nRangeType = 1;
  rec.m_nGraLevel = 6;
  rec.m_nWinOptimize = 1;
  rec.m_nAbstRange = 3;
  rec.m_nAfterDraw = 0;
  rec.m_nOverType = 4;
  rec.m_nLineLevel = 12;
  CWaveProof proof;
  proof.SetClientSize(200, 100);
  proof.m_strokeFont.m_bMultiLine = true;
  proof.Show(WaterProofValues(rec, 110));
  EXPECT_FALSE(proof.m_bMultiLine);
  EXPECT_FALSE(proof.m_strokeFont.m_bMultiLine);
  EXPECT_EQ(proof.m_nAntiType, 99);  // ttf-antion 0
  EXPECT_EQ(proof.m_nFontSize, 110);
  EXPECT_EQ(proof.m_strFontFace, kFace);
  EXPECT_EQ(proof.m_strText, "tab        here");
  EXPECT_EQ(proof.m_clrText, 0x112233u);
  EXPECT_EQ(proof.m_clrBack, 0xDDEEFFu);
  EXPECT_EQ(proof.m_nSikiiLevel, 0x5000);
  EXPECT_EQ(proof.m_nRangeType, 1);
  EXPECT_EQ(proof.m_nGraLevel, 6);
  EXPECT_EQ(proof.m_nWinOptimize, 1);
  EXPECT_EQ(proof.m_nAbstRange, 3);
  EXPECT_EQ(proof.m_nAfterDraw, 0);
  EXPECT_EQ(proof.m_nOverType, 4);
  EXPECT_EQ(proof.m_nStrokePenDivisor, 28);
  // Painted: the background corner, and a label and text.
  EXPECT_EQ(proof.backing()->row(0)[0], SwapRedBlue(0xDDEEFF));
  EXPECT_FALSE(testutil::InkBox(*proof.backing(), SwapRedBlue(0xDDEEFF)).IsEmpty());
  rec.m_nTtfAntion = 1;
  proof.Show(WaterProofValues(rec, 110));
  EXPECT_EQ(proof.m_nAntiType, 2);
  rec.m_strFontFace = kStrokeFontFace;
  proof.Show(WaterProofValues(rec, 70));
  EXPECT_TRUE(proof.m_bStrokeFont);
  EXPECT_EQ(proof.m_nFontSize, 70);
}

TEST(WaterProofShow, CaptionCutToItsFirstLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"one\r\ntwo", "one"}, {"one", "one"}, {"\r\ntwo", ""}, {"\ntwo", ""},
      {std::string("漢字\r\n二行目"), std::string("漢字")}, {"", ""},
  };
  for (const auto& [caption, shown] : cases) EXPECT_EQ(WaterProofCaption(caption), shown) << caption;
}

}  // namespace
