// The stroke font's glyph set for the benchmarks: the one the build makes,
// which lies beside the programs one folder up, or the file SATIN_GLYPH_SET
// names.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "strokefont/glyph_set.h"

inline std::string BuildGlyphSetPath() {
  if (const char* set = std::getenv("SATIN_GLYPH_SET")) return set;
  return plat::ExecutableDirectory() + "../" + kGlyphSetFileName;
}
