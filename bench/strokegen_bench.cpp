// The glyph-set generator's work on one glyph (render, thin, trace, fit,
// encode) against its baseline, FreeType rendering the same glyphs bilevel
// at the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "strokefont/generator/generator.h"

namespace {

// Kana, a simple and a dense kanji, a Latin letter, a filled shape.
constexpr char32_t kCharacters[] = {U'\u3042', U'\u6771', U'\u9B31', U'\uFF21', U'\u25CF'};

std::unique_ptr<CGlyphRasterizer> OpenSource() {
  FontSource font;
  std::string error;
  if (!ResolveFont("IPAGothic", &font, &error)) return nullptr;
  return CGlyphRasterizer::Open(font, kDefaultRenderSize, kDefaultRenderSize / 8, &error);
}

void BM_FreeTypeBaseline(benchmark::State& state) {
  auto source = OpenSource();
  if (!source) {
    state.SkipWithError("IPA Gothic is not installed");
    return;
  }
  for (auto _ : state)
    for (char32_t c : kCharacters) benchmark::DoNotOptimize(source->Render(c).ink.data());
}
BENCHMARK(BM_FreeTypeBaseline);

void BM_MakeGlyph(benchmark::State& state) {
  auto source = OpenSource();
  if (!source) {
    state.SkipWithError("IPA Gothic is not installed");
    return;
  }
  const GlyphRules rules = RulesFor(kDefaultRenderSize, kDefaultTolerance);
  const CGridMapping mapping(kDefaultRenderSize, kDefaultRenderSize / 8);
  for (auto _ : state)
    for (char32_t c : kCharacters) benchmark::DoNotOptimize(MakeGlyph(source->Render(c), mapping, rules));
}
BENCHMARK(BM_MakeGlyph);

}  // namespace

BENCHMARK_MAIN();
