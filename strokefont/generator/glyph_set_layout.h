// Laying glyphs out in a glyph set's banks, and writing the finished file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GlyphSetTables {
  std::vector<std::uint8_t> codeIndex;  // 94 x 94 big-endian offsets
  std::vector<std::uint8_t> bankTable;  // 16 big-endian cell numbers
  std::vector<std::uint8_t> strokeData;
};

// Places the records of each cell's glyph (94 x 94 entries, empty for no
// glyph) one after another in cell order. A glyph that would start at or
// past the end of its bank opens the next bank at its cell; no glyph but
// that of 0x2122 (cell 1) starts at offset 0 of a bank, since an index entry
// of 0 means "no glyph" (two bytes of padding go before it). When 0x2122 has
// no glyph, its entry of 0 still points at its bank's first bytes, so that
// bank then begins with an invisible glyph. False with a reason when the
// glyphs do not fit in 16 banks.
bool LayOutGlyphSet(const std::vector<std::vector<std::uint8_t>>& glyphs, GlyphSetTables* tables,
                    std::string* error);

// Writes bytes to path through a temporary file in the same folder renamed
// over it, so that a failure leaves no partial file behind.
bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string* error);
