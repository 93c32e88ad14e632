// A full WaterProof waterfall in TYPE III at 8x and 64x, on both paths, from
// 6 and from 65 points, against FreeType rendering the same lines
// anti-aliased into a buffer of the same size, in the same run.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "freetype_baseline.h"

#include "platform/cp932.h"
#include "platform/dialog_units.h"
#include "res/waterproof_dialog.h"
#include "waterproof/wave_proof.h"

namespace {

const char* kText = "The quick brown fox jumps over the lazy dog 0123456789";
constexpr const char* kFace = "IPAPGothic";

// The view's client size in its dialog at 96 dpi.
plat::SIZE ViewSize() {
  const auto units = plat::MeasureDialogBaseUnits(res::kWaterProofDialogFont,
                                                  res::kWaterProofDialogFontPoints * 10);
  const plat::RECT r = plat::DialogUnitsToPixels(units, plat::RECT{8, 22, 8 + 209, 22 + 113});
  return plat::SIZE{r.Width(), r.Height()};
}

// start (points), over-type, win-optimize
void BM_Waterfall(benchmark::State& state) {
  const plat::SIZE size = ViewSize();
  CWaveProof proof;
  proof.SetClientSize(size.cx, size.cy);
  proof.SetDrawFont(kFace, static_cast<int>(state.range(0)) * 10);
  proof.SetDrawText(kText);
  proof.m_nAntiType = kModeTypeIII;
  proof.m_nOverType = static_cast<int>(state.range(1));
  proof.m_nWinOptimize = static_cast<int>(state.range(2));
  int lines = 0;
  for (auto _ : state) {
    plat::ClientDC dc(&proof);
    lines = proof.DrawWaterfall(&dc);
    benchmark::DoNotOptimize(proof.backing()->bits());
  }
  state.counters["lines"] = lines;
}

void RegisterWaterfalls() {
  for (int start : {6, 65})
    for (int overType : {2, 5})
      for (int path : {0, 1}) {
        const std::string name = "Waterfall/TYPE_III_x" + std::to_string(1 << (overType + 1)) +
                                 "/from" + std::to_string(start) + "pt" +
                                 (path ? "/offscreen" : "/direct");
        benchmark::RegisterBenchmark(name.c_str(), BM_Waterfall)
            ->Args({start, overType, path})
            ->Unit(benchmark::kMillisecond);
      }
}

// The baseline: FreeType's own anti-aliased rendering of the same lines, one
// per point size from the start size, as far down as the view reaches,
// glyph by glyph, blended into a 32-bit buffer of the view's size.
void BM_FreeTypeBaseline(benchmark::State& state) {
  const plat::SIZE size = ViewSize();
  const int start = static_cast<int>(state.range(0));
  plat::Font font;
  font.CreatePointFont(start * 10, kFace);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, font.instance()->filePath().c_str(), 0, &face);
  const std::string text = plat::cp932::FromUtf8(kText);
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(size.cx) * size.cy);
  int lines = 0;
  for (auto _ : state) {
    std::fill(buffer.begin(), buffer.end(), 0xADAAFFu);
    lines = 0;
    for (int pt = start, top = 3; pt <= 72 && top < size.cy - 3; ++pt, ++lines) {
      const int ppem = (pt * 96 + 36) / 72;
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
      const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
      const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
      int penX = 3 + 16;
      for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 0;
        const char32_t c = plat::cp932::Decode(text.data() + i, text.size() - i, &n);
        i += n;
        penX += BlendFreeTypeGlyph(face, c, penX, top + ascent, buffer, size);
        if (penX >= size.cx) break;  // the rest of the line is outside
      }
      top += lineHeight + 4;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["lines"] = lines;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeBaseline)->Arg(6)->Arg(65)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RegisterWaterfalls();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
