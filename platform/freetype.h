// The one FreeType library object of the process, for the layer and for
// outline work above it (the ideal text).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace plat {
FT_Library SharedFreeTypeLibrary();
}  // namespace plat
