// The comparison view's contact sheet of the default display's first line
// (default sizes, every row a sheet has: TYPE III's factors, FreeType's
// modes and the stroke font's row): drawn whole, first (no glyphs made
// before to reuse) and with warm caches, in a view just opened, and after one change of each
// kind, as the view follows the main window (the first line, the text's
// colour, one step of the blend slider, a size added to the list: only the
// cells each reaches drawn again), against FreeType rendering the same line
// at the same sizes once per cell, in the same run. The sheet is drawn on
// as many threads as there are cores: the times are the wall clock's, the
// CPU times the whole process's.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <string>
#include <vector>

#include "build_glyph_set.h"
#include "freetype_baseline.h"

#include "platform/cp932.h"
#include "render/glyph_runs.h"
#include "settings/live_sheet.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_glyph_cache.h"

namespace {

// The first line of the display benchmarks' text.
const char* kText = "The quick brown fox jumps over the lazy dog 0123456789";

CLiveSheet::Request DefaultRequest() {
  CLiveSheet::Request request;
  request.option.m_strCaption = kText;
  request.option.m_strFontFace = plat::cp932::FromUtf8("IPA Pゴシック");
  request.sizes = DefaultSheetSizes();
  return request;
}

void Check(benchmark::State& state, CLiveSheet::Result result) {
  if (result != CLiveSheet::Result::kDone) state.SkipWithError("the sheet was not drawn");
}

// Every cell drawn again, nothing reused (CLiveSheet::Forget), by the live
// sheet that drew it before, as the view's does (its threads have made their
// fonts). first: the glyph caches emptied as well.
void BM_WholeSheet(benchmark::State& state) {
  const bool first = state.range(0) != 0;
  const CLiveSheet::Request request = DefaultRequest();
  CLiveSheet live;
  Check(state, live.Render(request));
  int cells = 0;
  for (auto _ : state) {
    if (first) {
      CGlyphRuns::ClearCache();
      CStrokeGlyphCache::Clear();
    }
    live.Forget();
    Check(state, live.Render(request));
    cells = live.CellsDrawn();
    benchmark::DoNotOptimize(live.Sheet()->bits());
  }
  state.counters["cells"] = cells;
  state.counters["pixels"] = live.Sheet()->width() * live.Sheet()->height();
}
BENCHMARK(BM_WholeSheet)->Name("Sheet/first")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_WholeSheet)->Name("Sheet/warm")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The sheet of a view just opened: a new live sheet (its threads make their
// fonts), the glyph caches empty.
void BM_NewSheet(benchmark::State& state) {
  const CLiveSheet::Request request = DefaultRequest();
  int cells = 0;
  for (auto _ : state) {
    CGlyphRuns::ClearCache();
    CStrokeGlyphCache::Clear();
    CLiveSheet live;
    Check(state, live.Render(request));
    cells = live.CellsDrawn();
    benchmark::DoNotOptimize(live.Sheet()->bits());
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_NewSheet)->Name("Sheet/new_view")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// One change of the settings after another, each back and forth, the sheet
// following: only the cells a change reaches are drawn again.
void ChangeBackAndForth(benchmark::State& state, const std::function<void(CLiveSheet::Request&, bool)>& change) {
  CLiveSheet::Request request = DefaultRequest();
  CLiveSheet live;
  Check(state, live.Render(request));
  int cells = 0;
  bool there = false;
  for (auto _ : state) {
    there = !there;
    change(request, there);
    Check(state, live.Render(request));
    cells = live.CellsDrawn();
    benchmark::DoNotOptimize(live.Sheet()->bits());
  }
  state.counters["cells"] = cells;
}

// The blend level moved by one, as a step of the slider: the sheet follows
// by drawing the cells of TYPE I and TYPE II again.
void BM_BlendStep(benchmark::State& state) {
  ChangeBackAndForth(state, [](CLiveSheet::Request& r, bool there) { r.option.m_nGraLevel = there ? 9 : 10; });
}
BENCHMARK(BM_BlendStep)->Name("Sheet/blend_step")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The text's colour: every cell again, in the grid it had.
void BM_ColourChange(benchmark::State& state) {
  ChangeBackAndForth(state, [](CLiveSheet::Request& r, bool there) { r.option.m_clrText = there ? 0x602010 : 0; });
}
BENCHMARK(BM_ColourChange)->Name("Sheet/colour")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A character typed at the first line's end, and taken back: the columns
// widen (a new grid), every cell again.
void BM_TextChange(benchmark::State& state) {
  const std::string text = plat::cp932::FromUtf8(kText);
  ChangeBackAndForth(state, [&](CLiveSheet::Request& r, bool there) { r.option.m_strCaption = there ? text + "!" : text; });
}
BENCHMARK(BM_TextChange)->Name("Sheet/text")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// 18 points added to the sizes (the cells as high as before): the cells of
// the new column. Timed from the sheet of the default sizes each time.
void BM_SizeAdded(benchmark::State& state) {
  CLiveSheet::Request request = DefaultRequest();
  CLiveSheet::Request added = request;
  added.sizes = {9, 12, 16, 18, 24, 36};
  CLiveSheet live;
  int cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Check(state, live.Render(request));
    state.ResumeTiming();
    Check(state, live.Render(added));
    cells = live.CellsDrawn();
    benchmark::DoNotOptimize(live.Sheet()->bits());
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_SizeAdded)->Name("Sheet/size_added")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The baseline: FreeType's own anti-aliased rendering of the line, glyph by
// glyph into a buffer of the cell's size, once for every cell of the sheet
// (the same rows and sizes).
void BM_FreeTypeBaseline(benchmark::State& state) {
  const CLiveSheet::Request request = DefaultRequest();
  CLiveSheet live;
  Check(state, live.Render(request));
  const ContactSheetContent& content = live.Content();
  const ContactSheetLayout& layout = live.Layout();
  plat::Font font;
  font.CreatePointFont(200, request.option.m_strFontFace);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, font.instance()->filePath().c_str(), 0, &face);
  const std::string text = request.option.m_strCaption;
  std::vector<std::uint32_t> buffer;
  for (auto _ : state) {
    for (std::size_t r = 0; r < content.rows.size(); ++r)
      for (std::size_t c = 0; c < content.sizes.size(); ++c) {
        const plat::RECT place = layout.Display(r, c);
        const plat::SIZE size{place.Width(), place.Height()};
        buffer.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy), 0xADAAFFu);
        const int ppem = (content.sizes[c] * plat::ScreenDpiY() + 36) / 72;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
        const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        int penX = 3;
        for (std::size_t i = 0; i < text.size();) {
          std::size_t n = 0;
          const char32_t ch = plat::cp932::Decode(text.data() + i, text.size() - i, &n);
          i += n;
          penX += BlendFreeTypeGlyph(face, ch, penX, 3 + ascent, buffer, size);
        }
        benchmark::DoNotOptimize(buffer.data());
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  // With a glyph set, the sheet has the stroke font's row.
  SetGlyphSetPath(BuildGlyphSetPath());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
