// A redraw of the default display in every mode (FreeType's two included)
// and on both paths, against
// FreeType rendering the same text anti-aliased into a buffer of the same
// size, in the same run.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "build_glyph_set.h"
#include "freetype_baseline.h"

#include "platform/cp932.h"
#include "platform/dialog_units.h"
#include "platform/paths.h"
#include "render/aa_static.h"
#include "render/glyph_runs.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_glyph_cache.h"

namespace {

const char* kText =
    "The quick brown fox jumps over the lazy dog 0123456789\r\n"
    "いろはにほへと　ちりぬるを　わかよたれそ\r\n"
    "漢字と仮名の混じった文章をアンチエイリアスで描く。";

plat::SIZE DisplaySize() {
  const auto units = plat::MeasureDialogBaseUnits("MS UI Gothic", 90);
  const plat::RECT r = plat::DialogUnitsToPixels(units, plat::RECT{0, 0, 272, 149});
  return plat::SIZE{r.Width(), r.Height()};
}

// The default display with the benchmark's text: mode, win-optimize,
// over-type, size in tenths of a point from the benchmark's arguments.
void SetUpDisplay(CAAStatic& display, const benchmark::State& state) {
  const plat::SIZE size = DisplaySize();
  display.PreSubclassWindow(size.cx, size.cy);
  display.SetDrawFont(plat::cp932::FromUtf8("IPA Pゴシック"), static_cast<int>(state.range(3)));
  display.SetDrawText(kText);
  display.m_nAntiType = static_cast<int>(state.range(0));
  display.m_nWinOptimize = static_cast<int>(state.range(1));
  display.m_nOverType = static_cast<int>(state.range(2));
  display.m_nAfterDraw = 1;
}

void BM_Redraw(benchmark::State& state) {
  CAAStatic display;
  SetUpDisplay(display, state);
  for (auto _ : state) {
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}

// A redraw blending in light: mode, win-optimize and gamma (20 points, 8x).
void BM_RedrawGamma(benchmark::State& state) {
  CAAStatic display;
  const plat::SIZE size = DisplaySize();
  display.PreSubclassWindow(size.cx, size.cy);
  display.SetDrawFont(plat::cp932::FromUtf8("IPA Pゴシック"), 200);
  display.SetDrawText(kText);
  display.m_nAntiType = static_cast<int>(state.range(0));
  display.m_nWinOptimize = static_cast<int>(state.range(1));
  display.m_nGamma = static_cast<int>(state.range(2));
  display.m_nAfterDraw = 1;
  for (auto _ : state) {
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}

// The first redraw after a change of face, size or factor: nothing made by
// earlier redraws is there to reuse.
void BM_FirstRedraw(benchmark::State& state) {
  CAAStatic display;
  SetUpDisplay(display, state);
  for (auto _ : state) {
    CGlyphRuns::ClearCache();
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}

// The stroke font: mode (99 draws at scale 1), win-optimize, over-type, and
// whether each redraw is a first one (nothing drawn before to reuse).
void BM_StrokeRedraw(benchmark::State& state) {
  const plat::SIZE size = DisplaySize();
  CAAStatic display;
  display.PreSubclassWindow(size.cx, size.cy);
  display.SetDrawFont(kStrokeFontFace, 200);
  display.SetDrawText(kText);
  display.m_nAntiType = static_cast<int>(state.range(0));
  display.m_nWinOptimize = static_cast<int>(state.range(1));
  display.m_nOverType = static_cast<int>(state.range(2));
  if (!display.m_strokeFont.HasGlyphData()) state.SkipWithError("no glyph set");
  const bool first = state.range(3) != 0;
  for (auto _ : state) {
    if (first) CStrokeGlyphCache::Clear();
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}

void BM_LoadGlyphSet(benchmark::State& state) {
  const std::string path = BuildGlyphSetPath();
  for (auto _ : state) {
    std::string error;
    auto set = CGlyphSet::Load(path, &error);
    if (!set) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(set.get());
  }
}
BENCHMARK(BM_LoadGlyphSet)->Unit(benchmark::kMillisecond);

const char* ModeName(std::int64_t mode) {
  switch (mode) {
    case 1: return "TYPE_I";
    case 2: return "TYPE_II";
    case 3: return "TYPE_III";
    case 4: return "FreeType_gray";
    case 5: return "FreeType_LCD";
    default: return "plain";
  }
}

void RegisterRedraws() {
  struct Mode {
    int mode, overType, size;
  } modes[] = {{99, 2, 200}, {1, 2, 200}, {2, 2, 200}, {3, 2, 200}, {3, 3, 200},
               {3, 5, 200},  {3, 5, 720}, {4, 2, 200}, {5, 2, 200}};
  for (const Mode& m : modes)
    for (int path : {0, 1}) {
      std::string name = std::string("Redraw/") + ModeName(m.mode);
      if (m.mode == 3) name += "_x" + std::to_string(1 << (m.overType + 1));
      name += "/" + std::to_string(m.size / 10) + "pt";
      name += path ? "/offscreen" : "/direct";
      benchmark::RegisterBenchmark(name.c_str(), BM_Redraw)
          ->Args({m.mode, path, m.overType, m.size})
          ->Unit(benchmark::kMillisecond);
      if (m.mode == 3) {
        // First redraws render glyphs on several threads: the time is the
        // wall clock's, the CPU time the whole process's.
        benchmark::RegisterBenchmark(("First" + name).c_str(), BM_FirstRedraw)
            ->Args({m.mode, path, m.overType, m.size})
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  for (int mode : {1, 3, 4, 5})
    for (int path : {0, 1})
      benchmark::RegisterBenchmark((std::string("Redraw/") + ModeName(mode) + "_gamma220/20pt" +
                                    (path ? "/offscreen" : "/direct")).c_str(),
                                   BM_RedrawGamma)
          ->Args({mode, path, 220})
          ->Unit(benchmark::kMillisecond);
  for (int overType : {2, 5})
    for (int path : {0, 1}) {
      for (int first : {0, 1}) {
        const std::string name = std::string(first ? "FirstRedraw" : "Redraw") + "/stroke_x" +
                                 std::to_string(1 << (overType + 1)) + "/20pt" + (path ? "/offscreen" : "/direct");
        auto* b = benchmark::RegisterBenchmark(name.c_str(), BM_StrokeRedraw)
                      ->Args({3, path, overType, first})
                      ->Unit(benchmark::kMillisecond);
        if (first) b->MeasureProcessCPUTime()->UseRealTime();
      }
    }
}

// The baseline: FreeType's own anti-aliased rendering of the same three
// lines, glyph by glyph, blended into a 32-bit buffer of the display's size.
void BM_FreeTypeBaseline(benchmark::State& state) {
  const plat::SIZE size = DisplaySize();
  plat::Font font;
  font.CreatePointFont(200, plat::cp932::FromUtf8("IPA Pゴシック"));
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, font.instance()->filePath().c_str(), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.instance()->pixelHeight()));
  const std::string text = plat::cp932::FromUtf8(kText);
  const int lineHeight = font.instance()->metrics().tmHeight;
  const int ascent = font.instance()->metrics().tmAscent;
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(size.cx) * size.cy);
  for (auto _ : state) {
    std::fill(buffer.begin(), buffer.end(), 0xADAAFFu);
    int penX = 3, top = 3;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t n = 0;
      const char32_t c = plat::cp932::Decode(text.data() + i, text.size() - i, &n);
      i += n;
      if (c == U'\r') continue;
      if (c == U'\n') {
        penX = 3;
        top += lineHeight;
        continue;
      }
      penX += BlendFreeTypeGlyph(face, c, penX, top + ascent, buffer, size);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeBaseline)->Unit(benchmark::kMillisecond);

// The layout benchmarks' text: the default text, or (range 2 not 0) a
// paragraph of 40 lines of Latin and Japanese with kerning pairs and
// ligatures.
std::string LayoutText(const benchmark::State& state) {
  if (!state.range(2)) return std::string(kText);
  std::string text;
  for (int line = 0; line < 40; ++line)
    text += std::string(line % 2 ? "いろはにほへと AVAWAY Ta Yo fi ffl " : "The quick brown fox, Wave To AV ") +
            std::to_string(line) + "\r\n";
  return text;
}

// A display for the layout benchmarks showing `text` at 20 points,
// off-screen, in the mode (range 0) and layout (range 1) asked.
void SetUpLayoutDisplay(CAAStatic& display, const benchmark::State& state, const std::string& text) {
  const plat::SIZE size = DisplaySize();
  display.PreSubclassWindow(size.cx, size.cy);
  DisplayValues v = display.Values();
  v.m_strFontFace = plat::cp932::FromUtf8("IPA Pゴシック");
  v.m_nFontSize = 200;
  v.m_strText = text;
  v.m_nAntiType = static_cast<int>(state.range(0));
  v.m_nWinOptimize = 1;
  v.m_nAfterDraw = 1;
  v.m_nLayout = static_cast<int>(state.range(1));
  display.SetValues(v);
}

// A redraw with layout 0 (one advance per character) or 1 (shaped by
// HarfBuzz): mode, layout and text (0 the default text, 1 a paragraph of
// 40 lines), 20 points, off-screen.
void BM_RedrawLayout(benchmark::State& state) {
  CAAStatic display;
  SetUpLayoutDisplay(display, state, LayoutText(state));
  for (auto _ : state) {
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}
BENCHMARK(BM_RedrawLayout)
    ->ArgNames({"mode", "layout", "paragraph"})
    ->ArgsProduct({{0, 3, 4}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same after every change of the text (as typing makes it): each
// redraw draws a text not drawn before, so that every line is laid out (and
// shaped) again.
void BM_RedrawLayoutNewText(benchmark::State& state) {
  const std::string base = LayoutText(state);
  // Texts that differ on every line: a number of its own before each line.
  std::vector<std::string> texts;
  for (int k = 0; k < 256; ++k) {
    std::string text = std::to_string(k) + " ";
    for (const char c : base) {
      text += c;
      if (c == '\n') text += std::to_string(k) + " ";
    }
    texts.push_back(std::move(text));
  }
  CAAStatic display;
  SetUpLayoutDisplay(display, state, texts[0]);
  std::size_t next = 0;
  for (auto _ : state) {
    display.SetDrawText(texts[next++ % texts.size()]);
    display.Redraw();
    benchmark::DoNotOptimize(display.backing()->bits());
  }
}
BENCHMARK(BM_RedrawLayoutNewText)
    ->ArgNames({"mode", "layout", "paragraph"})
    ->ArgsProduct({{0, 3, 4}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  SetGlyphSetPath(BuildGlyphSetPath());
  RegisterRedraws();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
