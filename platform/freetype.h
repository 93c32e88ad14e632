// The one FreeType library object of the process, for the layer and for
// outline work above it (the ideal text).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace plat {
FT_Library SharedFreeTypeLibrary();
// Held while a face of that library is made or freed: the library's list of
// faces is shared by every thread that uses fonts. A face itself is used by
// one thread at a time.
std::mutex& FreeTypeFaceLock();
}  // namespace plat
