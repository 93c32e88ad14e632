/*
 * Turns a font name into a font file and draws single characters from it as black-and-white
 * images. ResolveFont fills a FontSource straight from a path or from fontconfig's best match;
 * Open loads that face at one pixel size, and Render draws from it. Open also settles the descent
 * share, which places the baseline, so the glyphs of one rasterizer sit on the same line. Failing
 * to find or open a font gives false or null with a reason, while a glyph that cannot be drawn
 * gives a blank image.
 */
#include "strokefont/generator/glyph_raster.h"

#include <fontconfig/fontconfig.h>
#include FT_OUTLINE_H

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The share of the em below the baseline: from the font's vertical metrics
// when ascent and descent make up the em (as Japanese fonts have them),
// else the usual 0.12 of a Japanese design.
double DescentShareOf(FT_Face face) {
  // An ascender of 800 and a descender of -200 fill an em of 1000, so the share is 0.2; 1160 and
  // -288 make 1448, so the fallback is used.
  const double em = face->units_per_EM;
  if (em <= 0) return 0.12;
  const long ascent = face->ascender, descent = -static_cast<long>(face->descender);
  if (ascent > 0 && descent >= 0 && ascent + descent == face->units_per_EM)
    return static_cast<double>(descent) / em;
  return 0.12;
}

}  // namespace

bool ResolveFont(const std::string& name, FontSource* source, std::string* error) {
  if (name.find('/') != std::string::npos) {
    if (!IsRegularFile(name)) {
      *error = "font file '" + name + "' does not exist";
      return false;
    }
    *source = FontSource{name, 0, name};
    return true;
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) {
    *error = "'" + name + "' is not a fontconfig font name";
    return false;
  }
  // The family asked for, unless it is a generic one.
  std::string wanted;
  FcChar8* asked = nullptr;
  // The string belongs to the pattern, so it is copied, and this comes before FcConfigSubstitute,
  // which can add families of its own.
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &asked) == FcResultMatch && asked)
    wanted = reinterpret_cast<const char*>(asked);
  for (const char* generic : {"sans-serif", "serif", "monospace", "sans", "mono"})
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(wanted.c_str()),
                           reinterpret_cast<const FcChar8*>(generic)) == 0)
      wanted.clear();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  // file and family will point into match, so both must be copied into *source before match is
  // destroyed.
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) {
    if (match) FcPatternDestroy(match);
    *error = "no installed font matches '" + name + "'";
    return false;
  }
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcChar8* family = nullptr;
  FcPatternGetString(match, FC_FAMILY, 0, &family);
  *source = FontSource{reinterpret_cast<const char*>(file), index,
                       family ? reinterpret_cast<const char*>(family) : "", true};
  if (!wanted.empty()) {
    source->asked = false;
    FcChar8* matched = nullptr;
    // A font may list its family in several languages, so each name is compared, not just the
    // first one kept for messages.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
      if (FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0)
        source->asked = true;
  }
  FcPatternDestroy(match);
  return true;
}

std::unique_ptr<CGlyphRasterizer> CGlyphRasterizer::Open(const FontSource& source, int emPixels,
                                                         int margin, std::string* error) {
  // The private constructor rules out std::make_unique. On the early returns below, r's destructor
  // releases whatever was already opened.
  std::unique_ptr<CGlyphRasterizer> r(new CGlyphRasterizer);
  r->em_ = emPixels;
  r->margin_ = margin;
  if (FT_Init_FreeType(&r->library_) != 0) {
    *error = "FreeType cannot start";
    return nullptr;
  }
  if (FT_New_Face(r->library_, source.path.c_str(), source.index, &r->face_) != 0) {
    *error = "cannot open font file '" + source.path + "'";
    return nullptr;
  }
  if (!FT_IS_SCALABLE(r->face_)) {
    *error = "font '" + source.path + "' has no outlines";
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(r->face_, 0, static_cast<FT_UInt>(emPixels)) != 0) {
    *error = "font '" + source.path + "' cannot be set to " + std::to_string(emPixels) + " pixels";
    return nullptr;
  }
  r->descentShare_ = DescentShareOf(r->face_);
  return r;
}

CGlyphRasterizer::~CGlyphRasterizer() {
  // The face goes first, since it belongs to the library.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

bool CGlyphRasterizer::HasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

BilevelImage CGlyphRasterizer::Render(char32_t c) const {
  const int side = ImageSide();
  BilevelImage image(side, side);
  const FT_UInt index = FT_Get_Char_Index(face_, c);
  if (index == 0) return image;
  // Hinting would shift the outline towards the pixel grid, and an embedded bitmap would bring no
  // outline. Each load refills the face's glyph slot, so the translation below does not add up
  // over calls.
  if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return image;
  FT_Outline* outline = &face_->glyph->outline;
  // Outline space has y upwards with the baseline at 0; the bitmap's bottom
  // row is outline y 0 after this move.
  const auto toEmLeft = static_cast<FT_Pos>(margin_) * 64;
  // Outline units are 1/64 pixel. With a margin of 8, an em of 256 and a share of 0.12 this is 512
  // + 1966 = 2478, a baseline about 38.7 pixels above the bottom edge.
  const auto toEmBottom = static_cast<FT_Pos>(margin_) * 64 +
                          static_cast<FT_Pos>(std::lround(descentShare_ * em_ * 64));
  FT_Outline_Translate(outline, toEmLeft, toEmBottom);

  const int pitch = (side + 7) / 8;
  // FreeType draws into the buffer without clearing it, so it has to start as zeros.
  std::vector<unsigned char> bits(static_cast<std::size_t>(pitch) * side, 0);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(side);
  bitmap.width = static_cast<unsigned>(side);
  // A positive pitch means that the top row comes first in the buffer.
  bitmap.pitch = pitch;
  bitmap.buffer = bits.data();
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  if (FT_Outline_Get_Bitmap(library_, outline, &bitmap) != 0) return image;
  for (int y = 0; y < side; ++y) {
    const unsigned char* row = bits.data() + static_cast<std::size_t>(y) * pitch;
    std::uint8_t* ink = image.ink.data() + image.Index(0, y);
    // The highest bit is the leftmost pixel: x = 10 reads byte 1 and shifts it right by 5.
    for (int x = 0; x < side; ++x) ink[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return image;
}
