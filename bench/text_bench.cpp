// Drawing a paragraph of Japanese text into a surface at 20 points through
// the platform layer, against FreeType rendering the same glyphs directly
// (bilevel, hinted) into a buffer of the same size.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "platform/cp932.h"
#include "render/picture.h"

namespace {

const char* kParagraph =
    "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ\n"
    "うゐのおくやま　けふこえて　あさきゆめみし　ゑひもせす\n"
    "漢字と仮名の混じった文章をアンチエイリアスで描く。\n"
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";

constexpr int kWidth = 544, kHeight = 200;

void BM_SurfaceDrawText(benchmark::State& state) {
  const std::string text = kParagraph;
  plat::Font font;
  font.CreatePointFont(200, "IPAPGothic");
  CPicture pic;
  pic.Create(kWidth, kHeight);
  for (auto _ : state) {
    pic.Fill(0xFFFFFF);
    pic.DrawText(&font, 3, 3, text, 0);
    benchmark::DoNotOptimize(pic.Bits());
  }
}
BENCHMARK(BM_SurfaceDrawText);

// The same paragraph straight through FreeType: load and render each glyph,
// then set its bits into a 32-bit buffer.
void BM_FreeTypeBaseline(benchmark::State& state) {
  const std::string text = plat::cp932::FromUtf8(kParagraph);
  plat::Font font;
  font.CreatePointFont(200, "IPAPGothic");
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, font.instance()->filePath().c_str(), 0, &face);
  // The pixel height comes from the platform font, so both benchmarks render at the same size.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.instance()->pixelHeight()));
  const int lineHeight = font.instance()->metrics().tmHeight;
  const int ascent = font.instance()->metrics().tmAscent;
  std::vector<std::uint32_t> buffer(kWidth * kHeight);
  for (auto _ : state) {
    std::fill(buffer.begin(), buffer.end(), 0xFFFFFFu);
    int penX = 3, top = 3;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t n = 0;
      // Decode stores in n how many bytes the character took, so i steps over one- and two-byte
      // characters alike.
      const char32_t c = plat::cp932::Decode(text.data() + i, text.size() - i, &n);
      i += n;
      if (c == U'\n') {
        penX = 3;
        top += lineHeight;
        continue;
      }
      FT_Load_Char(face, c, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER);
      const FT_Bitmap& bm = face->glyph->bitmap;
      // bitmap_top counts upwards from the baseline while buffer rows count downwards, hence the
      // subtraction.
      const int gx = penX + face->glyph->bitmap_left, gy = top + ascent - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = gy + static_cast<int>(r);
        // Pixels outside the buffer are skipped; without this and the column test the index below
        // could leave the vector or land in a neighbouring row.
        if (y < 0 || y >= kHeight) continue;
        for (unsigned col = 0; col < bm.width; ++col) {
          const int x = gx + static_cast<int>(col);
          if (x < 0 || x >= kWidth) continue;
          // A mono bitmap packs eight pixels to a byte, leftmost in the highest bit: column 10 is
          // byte 1, mask 0x80 >> 2 = 0x20.
          if (bm.buffer[r * static_cast<unsigned>(bm.pitch) + (col >> 3)] & (0x80 >> (col & 7)))
            buffer[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = 0;
        }
      }
      // The advance is in 64ths of a pixel, so 1280 moves the pen by 20.
      penX += static_cast<int>(face->glyph->advance.x >> 6);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // The face goes first, because FT_Done_FreeType also destroys the faces still open in the
  // library.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeBaseline);

}  // namespace

BENCHMARK_MAIN();
