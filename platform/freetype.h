// The one FreeType library object of the process (internal to the layer).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace plat {
FT_Library SharedFreeTypeLibrary();
}  // namespace plat
