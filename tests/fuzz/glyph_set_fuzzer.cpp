// libFuzzer target: glyph-set files. Whatever the loader accepts, the
// engine must draw without reading outside the data. Each input leaves the
// process as it found it: libFuzzer runs an input that allocates more than
// it frees a second time and then searches the whole heap for leaks, which
// took most of this target's time while the glyph cache kept every input's
// glyphs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_font.h"
#include "strokefont/stroke_glyph_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto set = CGlyphSet::FromBytes(std::vector<std::uint8_t>(data, data + size), &error);
  if (!set) return 0;
  CStrokeFont font;
  font.Attach(*set);
  // Every code once through the cursor, then a line with the glyphs the
  // file has, small enough to stay quick.
  STROKEREC rec;
  std::string line;
  for (int row = 0x21; row <= 0x7E; ++row)
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const int code = row << 8 | cell;
      if (!font.SelectGlyph(code)) continue;
      for (int n = 0; n < 100000 && font.NextStroke(&rec) && rec.kind != STROKE_END; ++n) {
      }
      if (line.size() < 16) {
        // JIS to Shift_JIS.
        const int r = row - 0x21, c = cell - 0x21;
        const int lead = r / 2 + (r < 62 ? 0x81 : 0xC1);
        const int trail = (r % 2 == 0) ? c + (c < 63 ? 0x40 : 0x41) : c + 0x9F;
        line += static_cast<char>(lead);
        line += static_cast<char>(trail);
      }
    }
  line += "Aa ";
  auto bitmap = plat::Bitmap::Create(64, 32);
  plat::MemoryDC dc;
  dc.SelectBitmap(bitmap.get());
  font.DrawString(&dc, 0, 0, 64, 32, line, 10, 2);
  font.DrawStringBuffered(&dc, 0, 0, 64, 32, line, 10, 1);
  // The cache keeps glyphs by their set, which goes with this input: no
  // later input can find them.
  CStrokeGlyphCache::Clear();
  return 0;
}
