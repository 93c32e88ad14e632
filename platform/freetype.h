// The process's two FreeType libraries. Faces are made with the shared one,
// which the font layer and outline work above it (the ideal text, the
// pen's strokes) use; a large glyph's outline, once taken from its face, is
// rasterised with the raster one, on any thread and on several at once: it
// holds no faces, and rendering an outline only reads a library.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace plat {
// The library of every face. Its memory keeps one large block for the next
// large glyph bitmap.
FT_Library SharedFreeTypeLibrary();
// Held while a face of the shared library is made or freed: the library's
// list of faces is shared by every thread that uses fonts. A face itself is
// used by one thread at a time.
std::mutex& FreeTypeFaceLock();
// The library outlines are rasterised with apart from their faces (no face
// is ever made with it, so it needs no lock).
FT_Library RasterFreeTypeLibrary();
// The library whose faces render LCD subpixel glyphs with an LCD filter
// (GlyphRendering's kLcdFilter...): FreeType keeps the filter in the
// library. The default filter's is the shared library; each other filter
// has a library of its own, made the first time, whose faces are made and
// freed under FreeTypeFaceLock() as the shared library's. Null when it
// cannot be made.
FT_Library LcdFilterFreeTypeLibrary(int filter);
}  // namespace plat
