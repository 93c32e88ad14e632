// FreeType's grayscale and LCD text, the hinting modes, the gamma and stem
// darkening: against FreeType's own bitmaps of single glyphs, rendered here
// with a library of the test's own.
#include "render/freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_PARAMETER_TAGS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/font_file.h"
#include "platform/gamma.h"
#include "render/aa_static.h"
#include "render/antialias.h"
#include "render/coverage_score.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "strokefont/glyph_set.h"
#include "test_util.h"
#include "waterproof/wave_proof.h"

namespace {

using Target = plat::GlyphRendering::Target;

// A TrueType face with bytecode hints, and a CFF face.
struct Face {
  const char* name;  // as the font list would give it
  const char* path;
};
constexpr Face kTrueType{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr Face kCff{"FreeSans", "/usr/share/fonts/opentype/freefont/FreeSans.otf"};

// FreeType's bitmap of one glyph, as its own demo programs make it.
struct Oracle {
  int left = 0, top = 0, width = 0, rows = 0;  // in pixels
  int pitch = 0;
  std::vector<unsigned char> bits;
  FT_Pixel_Mode mode = FT_PIXEL_MODE_NONE;
};

FT_Int32 OracleFlags(Target target, int hinting) {
  const FT_Int32 own = target == Target::kMono   ? FT_LOAD_TARGET_MONO
                       : target == Target::kGray ? FT_LOAD_TARGET_NORMAL
                       : target == Target::kLcd  ? FT_LOAD_TARGET_LCD
                                                 : FT_LOAD_TARGET_LCD_V;
  const FT_Int32 outlines = target == Target::kMono ? 0 : FT_LOAD_NO_BITMAP;
  switch (hinting) {
    case 1: return FT_LOAD_NO_HINTING | own | outlines;
    case 2: return FT_LOAD_TARGET_LIGHT | outlines;
    case 3: return (target == Target::kMono ? FT_LOAD_TARGET_NORMAL : own) | outlines;
    case 4: return FT_LOAD_FORCE_AUTOHINT | own | outlines;
    default: return own | outlines;
  }
}

Oracle FreeTypeBitmap(const Face& face, int ppem, char32_t c, Target target, int hinting, bool darken = false) {
  Oracle o;
  FT_Library library = nullptr;
  FT_Face f = nullptr;
  if (FT_Init_FreeType(&library) != 0) return o;
  if (FT_New_Face(library, face.path, 0, &f) == 0 && FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(ppem)) == 0) {
    if (target != Target::kMono) {
      FT_Bool on = darken;
      FT_Parameter p{FT_PARAM_TAG_STEM_DARKENING, &on};
      FT_Face_Properties(f, 1, &p);
    }
    const FT_Render_Mode mode = target == Target::kMono   ? FT_RENDER_MODE_MONO
                                : target == Target::kGray ? FT_RENDER_MODE_NORMAL
                                : target == Target::kLcd  ? FT_RENDER_MODE_LCD
                                                          : FT_RENDER_MODE_LCD_V;
    if (FT_Load_Char(f, c, OracleFlags(target, hinting)) == 0 && FT_Render_Glyph(f->glyph, mode) == 0) {
      const FT_Bitmap& bm = f->glyph->bitmap;
      o.mode = static_cast<FT_Pixel_Mode>(bm.pixel_mode);
      o.left = f->glyph->bitmap_left;
      o.top = f->glyph->bitmap_top;
      o.width = static_cast<int>(bm.width) / (o.mode == FT_PIXEL_MODE_LCD ? 3 : 1);
      o.rows = static_cast<int>(bm.rows) / (o.mode == FT_PIXEL_MODE_LCD_V ? 3 : 1);
      o.pitch = std::abs(bm.pitch);
      o.bits.assign(bm.buffer, bm.buffer + static_cast<std::size_t>(o.pitch) * bm.rows);
    }
  }
  if (f) FT_Done_Face(f);
  FT_Done_FreeType(library);
  return o;
}

// The coverage of a pixel of the oracle's bitmap: first, middle and last
// subpixel.
std::array<unsigned, 3> OracleCoverage(const Oracle& o, int x, int y) {
  switch (o.mode) {
    case FT_PIXEL_MODE_GRAY: {
      const unsigned a = o.bits[static_cast<std::size_t>(y * o.pitch + x)];
      return {a, a, a};
    }
    case FT_PIXEL_MODE_LCD: {
      const unsigned char* p = o.bits.data() + y * o.pitch + 3 * x;
      return {p[0], p[1], p[2]};
    }
    case FT_PIXEL_MODE_LCD_V: {
      const unsigned char* p = o.bits.data() + 3 * y * o.pitch + x;
      return {p[0], p[o.pitch], p[2 * o.pitch]};
    }
    default: {
      const unsigned a = (o.bits[static_cast<std::size_t>(y * o.pitch + x / 8)] & (0x80u >> (x % 8))) ? 255u : 0u;
      return {a, a, a};
    }
  }
}

std::array<unsigned, 3> CoverageAt(const plat::FontInstance::Glyph& g, int x, int y) {
  const std::uint8_t* b = g.bits;
  switch (g.format) {
    case Target::kGray: return {b[y * g.pitch + x], b[y * g.pitch + x], b[y * g.pitch + x]};
    case Target::kLcd: return {b[y * g.pitch + 3 * x], b[y * g.pitch + 3 * x + 1], b[y * g.pitch + 3 * x + 2]};
    case Target::kLcdV: return {b[3 * y * g.pitch + x], b[(3 * y + 1) * g.pitch + x], b[(3 * y + 2) * g.pitch + x]};
    default: return {0, 0, 0};
  }
}

constexpr int kW = 80, kH = 80, kLeft = 20, kTop = 10;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One glyph, black on white, drawn at (kLeft, kTop) into a surface: through
// FreeType's text, or, for a bilevel target, as the platform's text.
std::unique_ptr<CPicture> DrawGlyph(const Face& face, int ppem, char32_t c, const plat::GlyphRendering& r,
                                    bool blueFirst, int* ascent) {
  auto pic = std::make_unique<CPicture>();
  EXPECT_TRUE(pic->Create(kW, kH));
  pic->Fill(0xFFFFFF);
  plat::LOGFONT lf;
  lf.lfHeight = -ppem;
  lf.SetFaceName(face.name);
  plat::Font font;
  EXPECT_TRUE(font.CreateFontIndirect(lf, plat::GlyphRendering{Target::kMono, r.hinting}));
  *ascent = font.instance()->metrics().tmAscent;
  const std::string text(1, static_cast<char>(c));  // ASCII
  if (r.target == Target::kMono) {
    pic->DrawText(&font, kLeft, kTop, text, 0);
  } else {
    FreeTypeTextStyle style;
    style.rendering = r;
    style.blueFirst = blueFirst;
    DrawFreeTypeText(pic.get(), font, text, plat::RECT{kLeft, kTop, kW, kH}, plat::DT_SINGLELINE, 0, style);
  }
  return pic;
}

// Single glyphs of a hinted TrueType face and of a CFF face, in every
// hinting mode, bilevel (the plain text), grayscale and LCD (both orders,
// in rows and in columns), drawn alone at a whole-pixel origin: FreeType's
// bitmap of each, level for level (the blend of black over white is
// 255 - coverage, give or take one), and nothing else touched.
TEST(FreeTypeText, SingleGlyphsAreFreeTypesBitmaps) {
  struct Mode {
    Target target;
    bool blueFirst;
  };
  const Mode modes[] = {{Target::kMono, false}, {Target::kGray, false}, {Target::kLcd, false},
                        {Target::kLcd, true},   {Target::kLcdV, false}, {Target::kLcdV, true}};
  int compared = 0;
  for (const Face& face : {kTrueType, kCff})
    for (const char32_t c : {U'a', U'g', U'W'})
      for (const int ppem : {11, 17})
        for (int hinting = 0; hinting <= 4; ++hinting)
          for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(face.name) + " '" + static_cast<char>(c) + "' " + std::to_string(ppem) +
                         "px hinting " + std::to_string(hinting) + " target " + std::to_string(int(m.target)) +
                         (m.blueFirst ? " BGR" : ""));
            const Oracle o = FreeTypeBitmap(face, ppem, c, m.target, hinting);
            ASSERT_FALSE(o.bits.empty());
            int ascent = 0;
            const auto pic = DrawGlyph(face, ppem, c, plat::GlyphRendering{m.target, hinting}, m.blueFirst, &ascent);
            const int ox = kLeft + o.left, oy = kTop + ascent - o.top;
            int worst = 0;
            for (int y = 0; y < kH; ++y)
              for (int x = 0; x < kW; ++x) {
                plat::Pixel p = 0;
                pic->GetPixel(x, y, p);
                std::array<unsigned, 3> cov{0, 0, 0};
                // The text's box starts at the pen, and cuts what reaches left of it,
                // as the platform's text output does.
                if (x >= ox && x < ox + o.width && y >= oy && y < oy + o.rows && x >= kLeft)
                  cov = OracleCoverage(o, x - ox, y - oy);
                // Surface order: red in byte 2, blue in byte 0.
                const unsigned red = m.blueFirst ? cov[2] : cov[0], blue = m.blueFirst ? cov[0] : cov[2];
                const int want[3] = {255 - static_cast<int>(blue), 255 - static_cast<int>(cov[1]), 255 - static_cast<int>(red)};
                for (int k = 0; k < 3; ++k) {
                  const int off = std::abs(static_cast<int>((p >> (8 * k)) & 0xFF) - want[k]);
                  worst = std::max(worst, off);
                }
              }
            EXPECT_LE(worst, m.target == Target::kMono ? 0 : 1);
            ++compared;
          }
  EXPECT_EQ(compared, 2 * 3 * 2 * 5 * 6);
}

// The hinting modes are FreeType's: on the hinted TrueType face, each mode
// gives another bitmap of some glyph than no hinting at all.
TEST(FreeTypeText, HintingModesDiffer) {
  for (int hinting : {0, 2, 3, 4}) {
    bool differs = false;
    for (const char32_t c : {U'a', U'g', U'W', U'e', U's'}) {
      int ascent = 0;
      const auto none = DrawGlyph(kTrueType, 13, c, plat::GlyphRendering{Target::kGray, 1}, false, &ascent);
      const auto hinted = DrawGlyph(kTrueType, 13, c, plat::GlyphRendering{Target::kGray, hinting}, false, &ascent);
      differs |= !std::equal(none->Bits(), none->Bits() + kW * kH, hinted->Bits());
    }
    EXPECT_TRUE(differs) << hinting;
  }
}

double Ink(const CPicture& pic) {
  double ink = 0;
  for (int i = 0; i < pic.Width() * pic.Height(); ++i)
    for (int k = 0; k < 3; ++k) ink += 255 - static_cast<int>((pic.Bits()[i] >> (8 * k)) & 0xFF);
  return ink;
}

// Stem darkening: the CFF face under its own hinter grows darker, in both
// FreeType modes, and stays FreeType's bitmap; the TrueType face under its
// bytecode hints does not change.
TEST(FreeTypeText, StemDarkeningDarkensTheCffFace) {
  for (const Target target : {Target::kGray, Target::kLcd}) {
    SCOPED_TRACE(int(target));
    int ascent = 0;
    plat::GlyphRendering plain{target, 0}, dark{target, 0};
    dark.stemDarkening = true;
    const auto cffPlain = DrawGlyph(kCff, 15, U'm', plain, false, &ascent);
    const auto cffDark = DrawGlyph(kCff, 15, U'm', dark, false, &ascent);
    EXPECT_GT(Ink(*cffDark), Ink(*cffPlain) * 1.03);
    const Oracle o = FreeTypeBitmap(kCff, 15, U'm', target, 0, true);
    long oracleInk = 0;
    for (unsigned char b : o.bits) oracleInk += b;
    const double oracle = static_cast<double>(oracleInk);
    EXPECT_NEAR(Ink(*cffDark), target == Target::kGray ? 3.0 * oracle : oracle, 0.01 * Ink(*cffDark));
    const auto ttPlain = DrawGlyph(kTrueType, 15, U'm', plat::GlyphRendering{target, 3}, false, &ascent);
    plat::GlyphRendering ttDarkening{target, 3};
    ttDarkening.stemDarkening = true;
    const auto ttDark = DrawGlyph(kTrueType, 15, U'm', ttDarkening, false, &ascent);
    EXPECT_TRUE(std::equal(ttPlain->Bits(), ttPlain->Bits() + kW * kH, ttDark->Bits()));
  }
}

// The power law: a channel decodes within a unit of 2^24 (v/255)^(g/100),
// encodes back to itself, and black over white half covered at 2.2 is 186.
TEST(Gamma, CurvesAreThePowerLaw) {
  for (int gamma : {50, 73, 180, 220, 300}) {
    const plat::GammaCurve* curve = plat::GammaCurve::For(gamma);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve, plat::GammaCurve::For(gamma));  // made once
    for (unsigned v = 0; v < 256; ++v) {
      const double exact = std::pow(v / 255.0, gamma / 100.0) * 16777216.0;
      EXPECT_NEAR(curve->Decode(v), exact, 1.0) << gamma << " " << v;
      EXPECT_EQ(curve->Encode(curve->Decode(v)), v) << gamma;
    }
    EXPECT_EQ(curve->Mix(0xFFFFFF, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(curve->Mix(0xFFFFFF, 0x123456, 255), 0x123456u);
  }
  // Encoding is the nearest level (the lower one on a tie), found by
  // looking at every level, over light values all across the range.
  for (int gamma : {50, 300, 220}) {
    const plat::GammaCurve* curve = plat::GammaCurve::For(gamma);
    for (std::uint32_t light = 0; light <= (1u << 24); light += light < 70000 ? 1 : 997) {
      unsigned nearest = 0;
      for (unsigned v = 1; v < 256; ++v) {
        const auto d = [&](unsigned level) {
          const std::int64_t diff = std::int64_t{curve->Decode(level)} - light;
          return diff < 0 ? -diff : diff;
        };
        if (d(v) < d(nearest)) nearest = v;
      }
      ASSERT_EQ(curve->Encode(light), nearest) << gamma << " " << light;
    }
  }
  EXPECT_EQ(plat::GammaCurve::For(100), nullptr);
  EXPECT_EQ(plat::GammaCurve::For(20), plat::GammaCurve::For(50));  // clamped
  const plat::GammaCurve* g22 = plat::GammaCurve::For(220);
  EXPECT_EQ(g22->Mix(0xFFFFFF, 0, 128), 0xBABABAu);  // 186
  EXPECT_EQ(g22->MixChannel(255, 0, 128), 186u);
  // At 100 the one colour blend, exactly as before.
  for (unsigned a : {1u, 77u, 128u, 254u})
    EXPECT_EQ(plat::BlendCoverage(nullptr, 0xFFAAAD, 0x102030, a), plat::BlendColor(0xFFAAAD, 0x102030, a));
}

// A display of each mode, black on white: at a gamma of 220 the pixels the
// text covers wholly or not at all stay, and those it covers in part are
// lighter (mixed in light); at 100 nothing changes from a display that
// never heard of gammas.
TEST(Gamma, EveryModeBlendsInLight) {
  struct Mode {
    const char* name;
    int type;
    int path;
  };
  SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
  const Mode modes[] = {{"TYPE I", 1, 0},      {"TYPE II", 2, 1},       {"TYPE III", 3, 0}, {"TYPE III off-screen", 3, 1},
                        {"FreeType gray", 4, 0}, {"FreeType LCD", 5, 1}, {"stroke font", 3, 0}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    COptionItem option;
    option.m_strCaption = std::string("いろは Satin");
    option.m_strFontFace = std::string(m.name) == "stroke font" ? kStrokeFontFace : "IPAGothic";
    option.m_nFontSize = 160;
    option.m_clrText = 0;
    option.m_clrBack = 0xFFFFFF;
    option.m_nAntiType = m.type;
    option.m_nWinOptimize = m.path;
    option.m_nGraLevel = 7;
    auto draw = [&](int gamma) {
      auto d = std::make_unique<CAAStatic>();
      EXPECT_TRUE(d->PreSubclassWindow(200, 40));
      COptionItem o = option;
      o.m_nGamma = gamma;
      ApplyOptionToDisplay(o, *d);
      return d;
    };
    const auto linear = draw(100), light = draw(220);
    int lighter = 0, darker = 0;
    for (int i = 0; i < 200 * 40; ++i)
      for (int k = 0; k < 3; ++k) {
        const unsigned a = (linear->backing()->bits()[i] >> (8 * k)) & 0xFF, b = (light->backing()->bits()[i] >> (8 * k)) & 0xFF;
        if (a == 0 || a == 255) {
          // TYPE I and II average pixels, which a gamma changes everywhere.
          if (m.type != 1 && m.type != 2) {
            EXPECT_EQ(a, b);
          }
          continue;
        }
        lighter += b > a;
        darker += b < a;
      }
    EXPECT_GT(lighter, 20);
    EXPECT_LT(darker, lighter / 10);
  }
}

// The ideal text at a gamma: the background and text colours mixed in
// light by each pixel's coverage.
TEST(Gamma, TheIdealTextIsMixedInLight) {
  CAAStatic d;
  ASSERT_TRUE(d.PreSubclassWindow(160, 40));
  COptionItem o;
  o.m_strCaption = std::string("Satin");
  o.m_strFontFace = "IPAGothic";
  o.m_clrBack = 0xFFAAAD;
  o.m_clrText = 0x203040;
  o.m_nGamma = 180;
  d.SetValues(DisplayValuesOf(o));
  const IdealText ideal = IdealImage(d, 160, 40);
  const plat::GammaCurve* curve = plat::GammaCurve::For(180);
  int partial = 0;
  for (int y = 1; y < 39; ++y)
    for (int x = 1; x < 159; ++x) {
      const unsigned a = ideal.coverage.At(x, y);
      EXPECT_EQ(ideal.image->row(y)[x], curve->Mix(SwapRedBlue(o.m_clrBack), SwapRedBlue(o.m_clrText), a));
      partial += a > 0 && a < 255;
    }
  EXPECT_GT(partial, 50);
}

// FreeType's modes lay their text out with their own font, and the ideal
// they are scored against lies where they draw. DejaVu Sans's bytecode
// hints give its bilevel text other advances than its grayscale text: over
// the bilevel text's layout the modes' glyphs would stand off the ideal's
// by a pixel or more, and score worse than the bilevel text itself.
TEST(FreeTypeText, TheModesAreScoredAgainstTheIdealOfTheirOwnLayout) {
  auto mae = [](int mode, int size) {
    CAAStatic d;
    EXPECT_TRUE(d.PreSubclassWindow(420, 40));
    DisplayValues v = d.Values();
    v.m_strFontFace = kTrueType.name;
    v.m_nFontSize = size;
    v.m_strText = "Hamburgefonstiv quickly jumps";
    v.m_nAntiType = mode;
    d.SetValues(v);
    d.Redraw();
    return ScoreAgainst(*d.backing(), IdealImage(d, 420, 40)).Mae();
  };
  for (const int size : {90, 120, 160}) {
    const double bilevel = mae(kModePlain, size);
    for (const int mode : {kModeFreeTypeGray, kModeFreeTypeLcd})
      EXPECT_LT(mae(mode, size), bilevel) << size << " " << mode;
  }
  // A sheet makes one ideal for the displays whose IdealValues are equal:
  // the modes share the bilevel text's where their layout is its (IPA
  // Gothic has no hints that move advances), not where it is not.
  for (const auto& [face, shared] : {std::pair{kTrueType.name, false}, std::pair{"IPAGothic", true}}) {
    DisplayValues v;
    v.m_strFontFace = face;
    v.m_strText = "Hamburgefonstiv quickly jumps";
    DisplayValues plain = v, gray = v;
    plain.m_nAntiType = kModePlain;
    gray.m_nAntiType = kModeFreeTypeGray;
    EXPECT_EQ(IdealValues(gray) == IdealValues(plain), shared) << face;
  }
}

// The two pixel paths and their references: the device context's memory,
// the device context pixel by pixel, the surface's memory and the surface
// pixel by pixel give the same pixels, over a coloured background, for
// every target and both orders, at two gammas, with several lines cut by
// the box.
TEST(FreeTypeText, FastPathsAreTheirReferences) {
  const std::string text = std::string("いろは Wag\nSatin 漢字\nthird line");
  for (const Target target : {Target::kGray, Target::kLcd, Target::kLcdV})
    for (const bool blueFirst : {false, true})
      for (const int gamma : {100, 220}) {
        SCOPED_TRACE(std::to_string(int(target)) + (blueFirst ? " BGR " : " RGB ") + std::to_string(gamma));
        plat::Font font;
        ASSERT_TRUE(font.CreatePointFont(150, "IPAPGothic"));
        FreeTypeTextStyle style{plat::GlyphRendering{target, 2}, blueFirst, gamma};
        const plat::RECT box{-3, 4, 150, 48};
        auto surface = [&](bool reference) {
          auto pic = std::make_unique<CPicture>();
          EXPECT_TRUE(pic->Create(140, 50));
          pic->Fill(0x80C0F0);
          if (reference) {
            DrawFreeTypeTextReference(pic.get(), font, text, box, 0, 0x102030, style);
          } else {
            DrawFreeTypeText(pic.get(), font, text, box, 0, 0x102030, style);
          }
          return pic;
        };
        auto context = [&](bool reference) {
          auto bm = plat::Bitmap::Create(140, 50);
          plat::MemoryDC dc;
          dc.SelectBitmap(bm.get());
          dc.FillSolidRect(bm->bounds(), SwapRedBlue(0x80C0F0));
          if (reference) {
            DrawFreeTypeTextReference(&dc, font, text, box, 0, 0x102030, style);
          } else {
            DrawFreeTypeText(&dc, font, text, box, 0, 0x102030, style);
          }
          return bm;
        };
        const auto a = surface(false), b = surface(true);
        const auto c = context(false), d = context(true);
        EXPECT_TRUE(std::equal(a->Bits(), a->Bits() + 140 * 50, b->Bits()));
        EXPECT_TRUE(std::equal(a->Bits(), a->Bits() + 140 * 50, c->bits()));
        EXPECT_TRUE(std::equal(a->Bits(), a->Bits() + 140 * 50, d->bits()));
        int inked = 0;
        for (int i = 0; i < 140 * 50; ++i) inked += a->Bits()[i] != 0x80C0F0u;
        EXPECT_GT(inked, 200);
      }
}

// The display's two pixel paths draw the FreeType modes the same, and
// their text, which is drawn once, does not grow darker with more passes.
TEST(FreeTypeText, DisplayPathsAgree) {
  for (int type : {4, 5})
    for (int order : {0, 1, 2, 3}) {
      COptionItem o;
      o.m_strCaption = std::string("いろは Satin\r\nline two");
      o.m_strFontFace = "IPAPGothic";
      o.m_nAntiType = type;
      o.m_nLcdOrder = order;
      o.m_nLcdFilter = order;  // every filter once
      o.m_nHinting = order + 1;
      std::vector<plat::Pixel> first;
      for (int path : {0, 1})
        for (int passes : {1, 2}) {
          CAAStatic d;
          ASSERT_TRUE(d.PreSubclassWindow(180, 60));
          o.m_nWinOptimize = path;
          o.m_nAbstRange = passes;
          ApplyOptionToDisplay(o, d);
          const std::vector<plat::Pixel> px(d.backing()->bits(), d.backing()->bits() + 180 * 60);
          if (first.empty()) first = px;
          EXPECT_EQ(px, first) << type << " " << order << " " << path << " " << passes;
        }
    }
}

// New keys are written only when they differ from the defaults: a record
// at its defaults saves the bytes it always did, and each key that differs
// comes back.
TEST(FreeTypeSettings, OptionFileKeysOnlyWhenChanged) {
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/freetype.dat";
  COptionItem defaults;
  ASSERT_TRUE(SaveOptionFile(path, defaults));
  const std::string plain = ReadFile(path);
  for (const char* key : {"hinting", "gamma", "lcd-order", "lcd-filter", "stem-darkening"})
    EXPECT_EQ(plain.find(std::string("<") + key + ">"), std::string::npos) << key;
  COptionItem changed;
  changed.m_nHinting = 4;
  changed.m_nGamma = 220;
  changed.m_nLcdOrder = 3;
  changed.m_nLcdFilter = 2;
  changed.m_nStemDarkening = 1;
  ASSERT_TRUE(SaveOptionFile(path, changed));
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, plain.size()), plain);
  EXPECT_EQ(text.substr(plain.size()),
            "<hinting>=\"4\"\r\n<gamma>=\"220\"\r\n<lcd-order>=\"3\"\r\n<lcd-filter>=\"2\"\r\n<stem-darkening>=\"1\"\r\n");
  COptionItem back;
  ASSERT_TRUE(LoadOptionFile(path, back));
  EXPECT_EQ(back, changed);
  // The display keeps them, and gives them back.
  EXPECT_EQ(OptionFromDisplay(DisplayValuesOf(changed)).m_nGamma, 220);
  EXPECT_EQ(OptionFromDisplay(DisplayValuesOf(changed)).m_nStemDarkening, 1);
}

// Outside input: values no control offers draw as their defaults (or the
// nearest gamma), never out of bounds.
TEST(FreeTypeSettings, ValuesFromFilesAreBounded) {
  COptionItem o;
  o.m_strCaption = std::string("Satin");
  o.m_strFontFace = "IPAGothic";
  o.m_nAntiType = 5;
  auto pixels = [&](int hinting, int gamma, int order, int filter, int stem) {
    CAAStatic d;
    EXPECT_TRUE(d.PreSubclassWindow(100, 30));
    COptionItem r = o;
    r.m_nHinting = hinting;
    r.m_nGamma = gamma;
    r.m_nLcdOrder = order;
    r.m_nLcdFilter = filter;
    r.m_nStemDarkening = stem;
    ApplyOptionToDisplay(r, d);
    return std::vector<plat::Pixel>(d.backing()->bits(), d.backing()->bits() + 100 * 30);
  };
  EXPECT_EQ(pixels(INT_MIN, 100, 7, -1, 0), pixels(0, 100, 0, 0, 0));
  EXPECT_EQ(pixels(99, INT_MAX, -5, 1000, 0), pixels(0, 300, 0, 0, 0));
  EXPECT_EQ(pixels(0, INT_MIN, 0, 0, 0), pixels(0, 50, 0, 0, 0));
  EXPECT_EQ(pixels(0, 100, 0, 0, -7), pixels(0, 100, 0, 0, 1));
}

}  // namespace

namespace {

// A glyph far beyond its em (a damaged font's) is rendered only where it
// shows, in both FreeType modes too: each part is the whole bitmap's
// pixels there, coverage for coverage.
TEST(FreeTypeText, AGlyphTooLargeToDrawWholeIsRenderedWhereItShows) {
  const std::string path = SATIN_TEST_DATA "/font_file_oom.ttf";
  plat::CheckedFontFile file;
  ASSERT_EQ(plat::AddFontFile(path, &file), plat::FontFileProblem::kNone) << plat::FontFileProblemText(file);
  const Face face{file.faces[0].listName.c_str(), path.c_str()};
  for (const Target target : {Target::kGray, Target::kLcd, Target::kLcdV}) {
    SCOPED_TRACE(int(target));
    const Oracle o = FreeTypeBitmap(face, 1, U'A', target, 0);
    ASSERT_FALSE(o.bits.empty());
    plat::LOGFONT lf;
    lf.lfHeight = -1;
    lf.SetFaceName(face.name);
    plat::Font font;
    ASSERT_TRUE(font.CreateFontIndirect(lf, plat::GlyphRendering{target}));
    const plat::FontInstance& f = *font.instance();
    EXPECT_EQ(f.Render(U'A').bits, nullptr);
    const plat::RECT box{o.left, -o.top, o.left + o.width, o.rows - o.top};
    const plat::RECT windows[] = {
        {box.left, box.top, box.left + 37, box.top + 29},
        {box.left + o.width / 3, box.top + o.rows / 2, box.left + o.width / 3 + 120, box.top + o.rows / 2 + 70},
        {box.right - 61, box.bottom - 17, box.right + 500, box.bottom + 500},
        {box.right, box.top, box.right + 100, box.bottom},
    };
    for (const plat::RECT& w : windows) {
      const plat::FontInstance::Glyph g = f.RenderWithin(U'A', w);
      const plat::RECT in = w.Intersect(box);
      if (in.IsEmpty()) {
        EXPECT_EQ(g.bits, nullptr);
        continue;
      }
      ASSERT_NE(g.bits, nullptr);
      ASSERT_EQ(std::tie(g.left, g.top, g.width, g.rows), std::make_tuple(in.left, -in.top, in.Width(), in.Height()));
      int wrong = 0;
      for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
          wrong += CoverageAt(g, x, y) != OracleCoverage(o, x + in.left - o.left, y + in.top + o.top);
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace

namespace {

// The WaterProof view in FreeType's modes: every size's line at the plain
// text's place and height (the same steps down the view), drawn with
// FreeType's coverage, on both paths.
TEST(FreeTypeText, WaterfallLinesAreFreeTypesText) {
  for (int path : {0, 1}) {
    auto proof = [&](int mode, int order) {
      auto p = std::make_unique<CWaveProof>();
      EXPECT_TRUE(p->SetClientSize(300, 400));
      COptionItem o;
      o.m_strCaption = std::string("いろは Satin");
      o.m_strFontFace = "IPAPGothic";
      o.m_nTtfAntion = mode == kModeOff ? 0 : 1;
      o.m_nAntiType = mode;
      o.m_nWinOptimize = path;
      o.m_nLcdOrder = order;
      plat::ClientDC dc(p.get());
      p->m_bMultiLine = false;
      p->SetValues(WaterProofValues(o, 80));
      const int steps = p->DrawWaterfall(&dc);
      return std::make_pair(steps, std::vector<plat::Pixel>(p->backing()->bits(), p->backing()->bits() + 300 * 400));
    };
    const auto plain = proof(kModeOff, 0);
    for (const auto& [mode, order] : {std::pair{kModeFreeTypeGray, 0}, {kModeFreeTypeLcd, 0}, {kModeFreeTypeLcd, 2}}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(order) + " path " + std::to_string(path));
      const auto ft = proof(mode, order);
      EXPECT_EQ(ft.first, plain.first);
      EXPECT_NE(ft.second, plain.second);
      // Coverage in between: pixels neither the background nor the text.
      const int partial = static_cast<int>(std::count_if(ft.second.begin(), ft.second.end(), [](plat::Pixel p) {
        return p != SwapRedBlue(COptionItem().m_clrBack) && p != 0;
      }));
      EXPECT_GT(partial, 500);
    }
  }
}

}  // namespace
