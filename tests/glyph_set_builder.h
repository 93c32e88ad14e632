// Small glyph sets made in the tests: glyphs given as stroke records, laid
// out in code order in bank 0 after two bytes of padding (so that no glyph
// but 0x2122 starts at offset 0).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "strokefont/glyph_set.h"

namespace testutil {

// Record builders: coordinates 0..127, y upwards.
inline std::vector<std::uint8_t> Move(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}
inline std::vector<std::uint8_t> Line(int x, int y, bool last = false) {
  return {static_cast<std::uint8_t>(x | (last ? 0x80 : 0)), static_cast<std::uint8_t>(y | 0x80)};
}
inline std::vector<std::uint8_t> Curve(int x1, int y1, int x2, int y2, int x3, int y3,
                                       bool last = false) {
  return {static_cast<std::uint8_t>(x1 | 0x80), static_cast<std::uint8_t>(y1),
          static_cast<std::uint8_t>(x2),        static_cast<std::uint8_t>(y2),
          static_cast<std::uint8_t>(x3 | (last ? 0x80 : 0)), static_cast<std::uint8_t>(y3)};
}
inline std::vector<std::uint8_t> Records(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct GlyphSetBuilder {
  int em = 128;
  std::map<int, std::vector<std::uint8_t>> glyphs;  // JIS code -> records

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> index(94 * 94 * 2, 0), banks(32, 0xFF), data;
    // 0x2122 may start at offset 0; any other glyph there would be lost.
    if (auto it = glyphs.find(0x2122); it != glyphs.end()) {
      data = it->second;
    } else {
      data = {0x80, 0x80};  // a lone last record
    }
    for (const auto& [code, records] : glyphs) {
      if (code == 0x2122) continue;
      const int n = ((code >> 8) - 0x21) * 94 + ((code & 0xFF) - 0x21);
      const auto offset = static_cast<std::uint16_t>(data.size());
      index[2 * n] = static_cast<std::uint8_t>(offset >> 8);
      index[2 * n + 1] = static_cast<std::uint8_t>(offset);
      data.insert(data.end(), records.begin(), records.end());
    }
    return CGlyphSet::Serialize(em, index, banks, data);
  }
  std::unique_ptr<CGlyphSet> Build() const {
    std::string error;
    auto set = CGlyphSet::FromBytes(Bytes(), &error);
    if (!set) throw std::runtime_error(error);
    return set;
  }
};

}  // namespace testutil
