#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_PARAMETER_TAGS_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/face_name.h"
#include "platform/font_bytes.h"
#include "platform/font_file.h"
#include "platform/freetype.h"
#include "platform/utf8.h"

namespace plat {
namespace {

std::atomic<int> g_screenDpiY{96};

// A 16.16 coordinate as FreeType gives it: its low 32 bits (FreeType 2.12
// gives a named instance's negative coordinates as their 32 bits unsigned).
std::int32_t Fixed32(FT_Fixed value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value) & 0xFFFFFFFFu));
}

// The values a face's axes have at a named instance (its number, from 1),
// or at their defaults for 0; empty for a number the face does not have.
std::vector<std::int32_t> InstanceValues(const FT_MM_Var& mm, int instance) {
  std::vector<std::int32_t> values;
  if (instance < 0 || static_cast<FT_UInt>(instance) > mm.num_namedstyles) return values;
  for (FT_UInt a = 0; a < mm.num_axis; ++a)
    values.push_back(Fixed32(instance ? mm.namedstyle[instance - 1].coords[a] : mm.axis[a].def));
  return values;
}

FT_Library Library() { return SharedFreeTypeLibrary(); }

// Fonts are used on more than one thread (the GUI's, and a view rendering
// beside it). A FreeType face belongs to the thread that made it: every
// thread has instances of its own (Instances()), and the library's list of
// faces, changed by making and freeing a face, is guarded by
// FreeTypeFaceLock().
std::mutex& FaceLock() { return FreeTypeFaceLock(); }

// Instances of the same bytes, face, axes, size and rendering, made while
// the same fonts are added (which the face a character is missing from
// follows), draw the same glyphs: they share the id of the first of them
// still alive, so that the glyphs one thread's instance made serve any
// thread's. Entries go with their bytes.
class SharedInstanceIds {
 public:
  std::uint64_t Of(const std::shared_ptr<const FontBytes>& file, const FaceMatch& match, int ppem,
                   const GlyphRendering& rendering, std::uint64_t own) {
    const std::uint64_t added = AddedFontsGeneration();
    const std::lock_guard hold(lock_);
    std::erase_if(entries_, [](const Entry& e) { return e.file.expired(); });
    for (const Entry& e : entries_)
      if (e.index == match.index && e.ppem == ppem && e.added == added && e.rendering == rendering &&
          e.variation == match.variation && e.file.lock() == file)
        return e.id;
    entries_.push_back(Entry{file, match.index, match.variation, ppem, rendering, added, own});
    return own;
  }

 private:
  struct Entry {
    std::weak_ptr<const FontBytes> file;
    int index = 0;
    std::vector<AxisValue> variation;
    int ppem = 0;
    GlyphRendering rendering;
    std::uint64_t added = 0;
    std::uint64_t id = 0;
  };
  std::mutex lock_;
  std::vector<Entry> entries_;  // guarded by lock_
};

std::uint64_t SharedInstanceId(const std::shared_ptr<const FontBytes>& file, const FaceMatch& match, int ppem,
                               const GlyphRendering& rendering, std::uint64_t own) {
  static SharedInstanceIds ids;
  return ids.Of(file, match, ppem, rendering, own);
}

std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
  return (num + den / 2) / den;
}

using Target = GlyphRendering::Target;

// FT_Load_Glyph's flags for a rendering (normalised).
FT_Int32 LoadFlags(const GlyphRendering& r) {
  FT_Int32 own = FT_LOAD_TARGET_MONO;
  switch (r.target) {
    case Target::kMono: own = FT_LOAD_TARGET_MONO; break;
    case Target::kGray: own = FT_LOAD_TARGET_NORMAL; break;
    case Target::kLcd: own = FT_LOAD_TARGET_LCD; break;
    case Target::kLcdV: own = FT_LOAD_TARGET_LCD_V; break;
  }
  // Coverage comes from outlines: a face's embedded bitmaps are bilevel.
  const FT_Int32 outlines = r.target == Target::kMono ? 0 : FT_LOAD_NO_BITMAP;
  switch (r.hinting) {
    case GlyphRendering::kHintNone: return own | FT_LOAD_NO_HINTING | outlines;
    case GlyphRendering::kHintLight: return FT_LOAD_TARGET_LIGHT | outlines;
    case GlyphRendering::kHintNative:
      return (r.target == Target::kMono ? FT_LOAD_TARGET_NORMAL : own) | outlines;
    case GlyphRendering::kHintAuto: return own | FT_LOAD_FORCE_AUTOHINT | outlines;
    default: return own | outlines;
  }
}

FT_Render_Mode RenderMode(Target t) {
  switch (t) {
    case Target::kGray: return FT_RENDER_MODE_NORMAL;
    case Target::kLcd: return FT_RENDER_MODE_LCD;
    case Target::kLcdV: return FT_RENDER_MODE_LCD_V;
    default: return FT_RENDER_MODE_MONO;
  }
}

FT_Pixel_Mode PixelMode(Target t) {
  switch (t) {
    case Target::kGray: return FT_PIXEL_MODE_GRAY;
    case Target::kLcd: return FT_PIXEL_MODE_LCD;
    case Target::kLcdV: return FT_PIXEL_MODE_LCD_V;
    default: return FT_PIXEL_MODE_MONO;
  }
}

// FreeType's five-tap LCD filters, as FT_Library_SetLcdFilter sets them:
// default and light. The legacy filter is FreeType's own code; parts of
// large glyphs take the default one's taps for it.
constexpr std::uint8_t kDefaultTaps[5] = {0x08, 0x4D, 0x56, 0x4D, 0x08};
constexpr std::uint8_t kLightTaps[5] = {0x00, 0x55, 0x56, 0x55, 0x00};

// FreeType's FIR filter over `count` subpixels `step` bytes apart, in
// place: each becomes the taps' weighted sum of it and its two neighbours
// each way, / 256, at most 255.
void FilterSubpixels(std::uint8_t* line, int count, std::ptrdiff_t step, const std::uint8_t* taps) {
  std::vector<std::uint8_t> in(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) in[static_cast<std::size_t>(i)] = line[i * step];
  for (int i = 0; i < count; ++i) {
    unsigned sum = 0;
    for (int k = -2; k <= 2; ++k) {
      const int j = i + k;
      if (j >= 0 && j < count) sum += unsigned{taps[2 - k]} * in[static_cast<std::size_t>(j)];
    }
    line[i * step] = static_cast<std::uint8_t>(std::min(sum >> 8, 255u));
  }
}

// A hinted glyph outline and the bitmap FreeType renders it into, for
// rendering on any thread: what FT_Render_Glyph does for a bilevel glyph
// (move the outline into the bitmap, its bottom-left corner at (0, 0), and
// run the bilevel rasteriser on it), with the raster library (freetype.h).
class FreeTypeOutline final : public OutlineGlyph {
 public:
  // From a glyph slot just loaded, hinted and not rendered (FreeType has
  // set the bitmap's place and size): null for a glyph that is not an
  // outline, and for a bitmap FreeType refuses to render.
  static std::unique_ptr<FreeTypeOutline> From(FT_GlyphSlot slot) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    const FT_Outline& o = slot->outline;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.pitch <= 0 || bm.rows == 0 || bm.width == 0) return nullptr;
    const std::int64_t left = slot->bitmap_left, top = slot->bitmap_top;
    const std::int64_t width = bm.width, rows = bm.rows;
    if (left < -0x8000 || left + width > 0x7FFF || top - rows < -0x8000 || top > 0x7FFF) return nullptr;
    auto glyph = std::unique_ptr<FreeTypeOutline>(new FreeTypeOutline);
    glyph->glyph_.left = slot->bitmap_left;
    glyph->glyph_.top = slot->bitmap_top;
    glyph->glyph_.width = static_cast<int>(bm.width);
    glyph->glyph_.rows = static_cast<int>(bm.rows);
    glyph->glyph_.pitch = bm.pitch;
    glyph->glyph_.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int points = o.n_contours > 0 ? o.n_points : 0;
    const FT_Pos dx = static_cast<FT_Pos>(-left * 64), dy = static_cast<FT_Pos>((rows - top) * 64);
    glyph->points_.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) glyph->points_.push_back(FT_Vector{o.points[i].x + dx, o.points[i].y + dy});
    glyph->tags_.assign(o.tags, o.tags + points);
    if (points > 0) glyph->contours_.assign(o.contours, o.contours + o.n_contours);
    glyph->flags_ = o.flags;
    return glyph;
  }

  bool Render(std::uint8_t* bits) const override {
    const FT_Library library = RasterFreeTypeLibrary();
    if (!library || !bits) return false;
    FT_Outline outline{};
    outline.n_contours = static_cast<decltype(outline.n_contours)>(contours_.size());
    outline.n_points = static_cast<decltype(outline.n_points)>(points_.size());
    // The rasteriser only reads the outline.
    outline.points = const_cast<FT_Vector*>(points_.data());
    outline.tags = const_cast<Tag*>(tags_.data());
    outline.contours = const_cast<ContourEnd*>(contours_.data());
    outline.flags = flags_;
    FT_Bitmap target{};
    target.rows = static_cast<unsigned>(glyph_.rows);
    target.width = static_cast<unsigned>(glyph_.width);
    target.pitch = glyph_.pitch;
    target.buffer = bits;
    target.num_grays = 2;
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    return FT_Outline_Get_Bitmap(library, &outline, &target) == 0;
  }

 private:
  using Tag = std::remove_pointer_t<decltype(FT_Outline::tags)>;
  using ContourEnd = std::remove_pointer_t<decltype(FT_Outline::contours)>;

  FreeTypeOutline() = default;

  std::vector<FT_Vector> points_;  // moved into the bitmap
  std::vector<Tag> tags_;
  std::vector<ContourEnd> contours_;
  int flags_ = 0;
};

// The faces characters are taken from when a face lacks them, each with a
// slot of its own (a glyph key's), the same in every instance and thread:
// the default Japanese font, as the platform links fonts, and for a
// character it lacks too the first face of fontconfig's sorted list of
// every installed font that has it. Looked up once per character.
class FallbackFaces {
 public:
  static constexpr int kMaxSlots = 255;

  // The slot of the default Japanese font; 0 without one.
  int DefaultSlot();
  // The slot of fontconfig's face for a character; 0 when no installed face has it.
  int SlotFor(char32_t c);
  // The face of a slot (1..); empty for any other.
  FaceMatch Face(int slot);

  ~FallbackFaces() {
    if (sorted_) FcFontSetDestroy(sorted_);
  }

 private:
  int SlotOf(const FaceMatch& face);  // under lock_

  std::mutex lock_;
  std::vector<FaceMatch> slots_;                       // guarded by lock_: slot k + 1
  std::unordered_map<char32_t, int> byCharacter_;      // guarded by lock_
  FcFontSet* sorted_ = nullptr;                        // guarded by lock_
  bool sortedLooked_ = false;                          // guarded by lock_
  int defaultSlot_ = -1;                               // guarded by lock_
};

FallbackFaces& Fallbacks() {
  static FallbackFaces faces;
  return faces;
}

class FreeTypeInstance final : public FontInstance {
 public:
  static std::shared_ptr<FreeTypeInstance> Open(const FaceMatch& match, int ppem, const GlyphRendering& rendering) {
    auto file = LoadFontBytes(match.path);
    const bool lcd = rendering.target == Target::kLcd || rendering.target == Target::kLcdV;
    const FT_Library library = lcd ? LcdFilterFreeTypeLibrary(rendering.lcdFilter) : Library();
    if (!file || !library) return nullptr;
    // A named instance is the face at the instance's values, set below.
    auto open = [&](FT_Face* face) {
      const std::lock_guard hold(FaceLock());
      return FT_New_Memory_Face(library, file->data(), static_cast<FT_Long>(file->size()), match.index & 0xFFFF,
                                face) == 0;
    };
    auto close = [](FT_Face face) {
      const std::lock_guard hold(FaceLock());
      FT_Done_Face(face);
    };
    FT_Face face = nullptr;
    if (!open(&face)) return nullptr;
    if (!SetVariation(face, match.index >> 16, match.variation)) {
      // Axes FreeType cannot set (a damaged variations table): the face as
      // it opens, at its defaults.
      close(face);
      if (!open(&face)) return nullptr;
    }
    if (rendering.target != Target::kMono) {
      // Stem darkening as asked, whatever the drivers' default (FreeType
      // leaves it off for CFF; FREETYPE_PROPERTIES may turn it on).
      FT_Bool darken = rendering.stemDarkening ? 1 : 0;
      FT_Parameter property{FT_PARAM_TAG_STEM_DARKENING, &darken};
      FT_Face_Properties(face, 1, &property);
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
      close(face);
      return nullptr;
    }
    auto inst = std::shared_ptr<FreeTypeInstance>(new FreeTypeInstance(file, face));
    inst->id_ = SharedInstanceId(file, match, ppem, rendering, inst->id_);
    inst->ppem_ = ppem;
    inst->rendering_ = rendering;
    inst->loadFlags_ = LoadFlags(rendering);
    inst->family_ = match.family;
    inst->path_ = match.path;
    inst->index_ = match.index;
    inst->ComputeMetrics();
    return inst;
  }

  ~FreeTypeInstance() override {
    slotInstances_.clear();
    if (hb_) hb_font_destroy(hb_);
    const std::lock_guard hold(FaceLock());
    FT_Done_Face(face_);
  }

  int Advance(char32_t c) const override {
    if (IsControl(c)) return 0;
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    const auto [other, key] = FallbackFor(c);
    if (other) {
      const int advance = other->Advance(key);
      advances_.emplace(c, advance);
      return advance;
    }
    int advance = 0;
    if (FT_Load_Glyph(face_, GlyphIndex(key), loadFlags_) == 0)
      advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    advances_.emplace(c, advance);
    return advance;
  }

  bool DesignGlyph(char32_t c, GlyphOutline* out) const override {
    *out = GlyphOutline{};
    if (IsControl(c)) return false;
    const auto [other, key] = FallbackFor(c);
    if (other) return other->DesignGlyph(key, out);
    // Font units as designed: no scaling, hence no hinting either.
    if (FT_Load_Glyph(face_, GlyphIndex(key), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return false;
    const FT_Outline& o = face_->glyph->outline;
    const int points = o.n_contours > 0 ? o.n_points : 0;
    out->points.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
      out->points.push_back(GlyphOutline::Point{static_cast<std::int32_t>(o.points[i].x),
                                                static_cast<std::int32_t>(o.points[i].y)});
    out->tags.assign(o.tags, o.tags + points);
    for (int k = 0; points > 0 && k < o.n_contours; ++k) out->contourEnds.push_back(o.contours[k]);
    out->advance = static_cast<int>(face_->glyph->advance.x);
    out->unitsPerEm = face_->units_per_EM;
    out->ascender = face_->ascender;
    out->descender = face_->descender;
    out->evenOdd = (o.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    return true;
  }

  DesignMetrics Design() const override { return design_; }

  std::unique_ptr<OutlineGlyph> RenderOutline(char32_t c) const override {
    // Glyphs Render keeps are not worth another way.
    if (IsControl(c) || ppem_ <= kCacheLimit || rendering_.target != Target::kMono) return nullptr;
    const auto [other, key] = FallbackFor(c);
    if (other) return other->RenderOutline(key);
    // Loaded as Render loads it, without rendering: FreeType still places
    // and sizes the bitmap.
    if (FT_Load_Glyph(face_, GlyphIndex(key), loadFlags_) != 0) return nullptr;
    if (!DrawnWhole(Placement(face_->glyph), ppem_)) return nullptr;
    return FreeTypeOutline::From(face_->glyph);
  }

  Glyph Render(char32_t c) const override { return Draw(c, nullptr); }

  Glyph RenderWithin(char32_t c, const RECT& window) const override { return Draw(c, &window); }

 private:
  struct Stored {
    Glyph glyph;
    std::vector<std::uint8_t> bits;
    Glyph view() const {
      Glyph g = glyph;
      g.bits = bits.empty() ? nullptr : bits.data();
      return g;
    }
  };

  // Render and RenderWithin: `window` null for Render.
  Glyph Draw(char32_t c, const RECT* window) const {
    if (IsControl(c)) return Glyph{};
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second.view();
    const auto [other, key] = FallbackFor(c);
    if (other) return other->Draw(key, window);
    Stored stored;
    // Loaded without rendering first, FreeType places and sizes the bitmap;
    // rendering it then is what FT_LOAD_RENDER does.
    if (FT_Load_Glyph(face_, GlyphIndex(key), loadFlags_) == 0) {
      const FT_GlyphSlot slot = face_->glyph;
      const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
      const Glyph placed = Placement(slot);
      if (outline && !BitmapInRange(placed)) {
        // FreeType refuses to render it: no glyph, as when FT_LOAD_RENDER fails.
      } else if (outline && !DrawnWhole(placed, ppem_)) {
        return rendering_.target == Target::kMono ? Part(placed, window) : CoveragePart(placed, window);
      } else if (!outline || FT_Render_Glyph(slot, RenderMode(rendering_.target)) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        if (ppem_ > kCacheLimit && bm.pixel_mode == PixelMode(rendering_.target) && bm.buffer && bm.rows > 0 &&
            bm.pitch > 0) {
          // A large glyph is not kept: FreeType's own bitmap serves until the
          // next call, without a copy of its megabytes.
          scratch_ = Stored{};
          scratch_.glyph = Placement(slot);
          scratch_.glyph.format = rendering_.target;
          scratch_.glyph.bits = bm.buffer;
          return scratch_.glyph;
        }
        stored = Copy(slot, rendering_.target);
      }
    }
    const std::size_t bytes = stored.bits.size();
    if (ppem_ > kCacheLimit || keptBytes_ + bytes > kKeptBytes) {
      scratch_ = std::move(stored);
      return scratch_.view();
    }
    keptBytes_ += bytes;
    auto [it, inserted] = glyphs_.emplace(c, std::move(stored));
    return it->second.view();
  }

  // The loaded glyph's bitmap as FreeType places and sizes it, in pixels
  // (an LCD bitmap's three subpixels make one); no bits.
  static Glyph Placement(FT_GlyphSlot slot) {
    Glyph g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const bool wide = slot->bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    const bool tall = slot->bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V;
    g.width = static_cast<int>(slot->bitmap.width / (wide ? 3 : 1));
    g.rows = static_cast<int>(slot->bitmap.rows / (tall ? 3 : 1));
    g.pitch = std::abs(slot->bitmap.pitch);
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    return g;
  }

  // Whether FreeType renders a bitmap of this placement: it refuses one
  // that reaches beyond 16-bit coordinates.
  static bool BitmapInRange(const Glyph& g) {
    const std::int64_t left = g.left, top = g.top;
    return left >= -0x8000 && left + g.width <= 0x7FFF && top - g.rows >= -0x8000 && top <= 0x7FFF;
  }

  // The slot's bitmap with its bits copied, with a positive pitch whatever
  // FreeType's sign; without pixels when it is not of the target's kind.
  static Stored Copy(FT_GlyphSlot slot, Target target) {
    Stored stored;
    const FT_Bitmap& bm = slot->bitmap;
    stored.glyph = Placement(slot);
    stored.glyph.format = target;
    stored.glyph.pitch = 0;
    if (bm.pixel_mode != PixelMode(target) || !bm.buffer || bm.rows == 0) {
      stored.glyph.width = stored.glyph.rows = 0;
      return stored;
    }
    const int pitch = std::abs(bm.pitch);
    stored.glyph.pitch = pitch;
    stored.bits.resize(static_cast<std::size_t>(pitch) * bm.rows);
    for (unsigned r = 0; r < bm.rows; ++r) {
      const unsigned char* src = bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(r) * pitch
                                               : bm.buffer + static_cast<std::ptrdiff_t>(bm.rows - 1 - r) * pitch;
      std::memcpy(stored.bits.data() + static_cast<std::size_t>(r) * pitch, src, static_cast<std::size_t>(pitch));
    }
    return stored;
  }

  // Rows and columns beyond the window that are rendered with it: the
  // bilevel rasteriser's drop-out control looks at a pixel's neighbours, and
  // moves a drop-out that falls off the bitmap onto its edge, so a bitmap
  // cut at the window would differ from the whole one next to the cut. (Its
  // stepping along an edge that the cut crosses starts from the cut, so a
  // crossing may still round one pixel over anywhere in the part.)
  static constexpr int kPartMargin = 16;

  // A window (pen relative) in the columns and rows of the glyph's bitmap
  // from its top left, within the bitmap.
  static RECT WindowInBitmap(const Glyph& placed, const RECT& window) {
    auto clampInt = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    return RECT{clampInt(std::int64_t{window.left} - placed.left), clampInt(std::int64_t{window.top} + placed.top),
                clampInt(std::int64_t{window.right} - placed.left), clampInt(std::int64_t{window.bottom} + placed.top)}
        .Intersect(RECT{0, 0, placed.width, placed.rows});
  }

  // The part `want` of the glyph's bitmap and kPartMargin round it, within
  // the bitmap: what is rendered to draw that part.
  static RECT RenderedAround(const Glyph& placed, const RECT& want) {
    return RECT{want.left - kPartMargin, want.top - kPartMargin, want.right + kPartMargin, want.bottom + kPartMargin}
        .Intersect(RECT{0, 0, placed.width, placed.rows});
  }

  // The part of the loaded outline glyph `placed` within the window (pen
  // relative) into scratch_: rendered into a bitmap of that part and the
  // margin round it, then the part copied out.
  Glyph Part(const Glyph& placed, const RECT* window) const {
    scratch_ = Stored{};
    Glyph& g = scratch_.glyph;
    g.advance = placed.advance;
    g.part = true;
    if (!window) return g;
    const RECT want = WindowInBitmap(placed, *window);
    if (want.IsEmpty()) return g;
    const RECT drawn = RenderedAround(placed, want);
    const int drawnPitch = (drawn.Width() + 7) / 8;
    std::vector<std::uint8_t> raster;
    try {
      raster.assign(static_cast<std::size_t>(drawnPitch) * static_cast<std::size_t>(drawn.Height()), 0);
    } catch (const std::bad_alloc&) {
      return g;
    }
    // As FT_Render_Glyph renders a bilevel glyph (the bitmap's bottom left
    // at (0, 0)), moved to the drawn part's bottom left.
    FT_Outline& o = face_->glyph->outline;
    const FT_Pos dx = -static_cast<FT_Pos>(std::int64_t{placed.left} + drawn.left) * 64;
    const FT_Pos dy = static_cast<FT_Pos>(std::int64_t{drawn.bottom} - placed.top) * 64;
    FT_Outline_Translate(&o, dx, dy);
    FT_Bitmap target{};
    target.rows = static_cast<unsigned>(drawn.Height());
    target.width = static_cast<unsigned>(drawn.Width());
    target.pitch = drawnPitch;
    target.buffer = raster.data();
    target.num_grays = 2;
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    const bool rendered = FT_Outline_Get_Bitmap(Library(), &o, &target) == 0;
    FT_Outline_Translate(&o, -dx, -dy);
    if (!rendered) return g;
    const int pitch = (want.Width() + 7) / 8;
    scratch_.bits.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(want.Height()), 0);
    const int shift = (want.left - drawn.left) % 8;
    for (int r = 0; r < want.Height(); ++r) {
      const std::uint8_t* from =
          raster.data() + static_cast<std::size_t>(r + want.top - drawn.top) * drawnPitch + (want.left - drawn.left) / 8;
      const std::uint8_t* end = raster.data() + static_cast<std::size_t>(r + want.top - drawn.top + 1) * drawnPitch;
      std::uint8_t* to = scratch_.bits.data() + static_cast<std::size_t>(r) * pitch;
      for (int k = 0; k < pitch; ++k) {
        unsigned byte = static_cast<unsigned>(from[k]) << shift;
        if (shift && from + k + 1 < end) byte |= static_cast<unsigned>(from[k + 1]) >> (8 - shift);
        to[k] = static_cast<std::uint8_t>(byte);
      }
      // Nothing past the part's last column.
      if (const int spare = pitch * 8 - want.Width()) to[pitch - 1] &= static_cast<std::uint8_t>(0xFFu << spare);
    }
    g.left = placed.left + want.left;
    g.top = placed.top - want.top;
    g.width = want.Width();
    g.rows = want.Height();
    g.pitch = pitch;
    g.bits = scratch_.bits.data();
    return g;
  }

  // The part of the loaded outline glyph `placed` within the window, for a
  // grayscale or LCD font, into scratch_: the part and a margin round it
  // rendered with the anti-aliasing rasteriser, whose coverage of a pixel
  // does not depend on the bitmap round it, then the part copied out. An
  // LCD part is rendered three times as wide (or high) and filtered with
  // FreeType's taps (the legacy filter's parts take the default taps).
  Glyph CoveragePart(const Glyph& placed, const RECT* window) const {
    scratch_ = Stored{};
    Glyph& g = scratch_.glyph;
    g.advance = placed.advance;
    g.part = true;
    g.format = rendering_.target;
    if (!window) return g;
    const RECT want = WindowInBitmap(placed, *window);
    if (want.IsEmpty()) return g;
    const RECT drawn = RenderedAround(placed, want);
    const bool wide = rendering_.target == Target::kLcd, tall = rendering_.target == Target::kLcdV;
    const int xs = wide ? 3 : 1, ys = tall ? 3 : 1;
    const int width = drawn.Width() * xs, rows = drawn.Height() * ys;
    std::vector<std::uint8_t> raster;
    try {
      raster.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
      return g;
    }
    FT_Outline& o = face_->glyph->outline;
    const FT_Pos dx = -static_cast<FT_Pos>(std::int64_t{placed.left} + drawn.left) * 64;
    const FT_Pos dy = static_cast<FT_Pos>(std::int64_t{drawn.bottom} - placed.top) * 64;
    FT_Outline_Translate(&o, dx, dy);
    const FT_Matrix stretch{static_cast<FT_Fixed>(xs) << 16, 0, 0, static_cast<FT_Fixed>(ys) << 16};
    if (xs != 1 || ys != 1) FT_Outline_Transform(&o, &stretch);
    FT_Bitmap target{};
    target.rows = static_cast<unsigned>(rows);
    target.width = static_cast<unsigned>(width);
    target.pitch = width;
    target.buffer = raster.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    // The slot's outline stays moved: every use loads the glyph again.
    if (FT_Outline_Get_Bitmap(Library(), &o, &target) != 0) return g;
    if (wide || tall) {
      const std::uint8_t* taps = rendering_.lcdFilter == GlyphRendering::kLcdFilterLight ? kLightTaps : kDefaultTaps;
      if (rendering_.lcdFilter != GlyphRendering::kLcdFilterNone) {
        if (wide)
          for (int r = 0; r < rows; ++r) FilterSubpixels(raster.data() + static_cast<std::size_t>(r) * width, width, 1, taps);
        else
          for (int c = 0; c < width; ++c) FilterSubpixels(raster.data() + c, rows, width, taps);
      }
    }
    const int pitch = want.Width() * xs;
    const int partRows = want.Height() * ys;
    scratch_.bits.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(partRows), 0);
    for (int r = 0; r < partRows; ++r) {
      const std::uint8_t* from = raster.data() + static_cast<std::size_t>(r + (want.top - drawn.top) * ys) * width +
                                 (want.left - drawn.left) * xs;
      std::memcpy(scratch_.bits.data() + static_cast<std::size_t>(r) * pitch, from, static_cast<std::size_t>(pitch));
    }
    g.left = placed.left + want.left;
    g.top = placed.top - want.top;
    g.width = want.Width();
    g.rows = want.Height();
    g.pitch = pitch;
    g.bits = scratch_.bits.data();
    return g;
  }

  FreeTypeInstance(std::shared_ptr<const FontBytes> file, FT_Face face)
      : file_(std::move(file)), face_(face) {}

  static bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

 public:
  const ShapedLine& Shape(std::string_view line) const override;

 private:
  struct SlotEntry {
    bool looked = false;
    std::shared_ptr<FreeTypeInstance> instance;
  };
  // HarfBuzz's font over this face, made on first use.
  hb_font_t* HarfBuzzFont() const {
    if (!hb_) {
      hb_ = hb_ft_font_create(face_, nullptr);
      hb_ft_font_set_load_flags(hb_, loadFlags_);
    }
    return hb_;
  }
  // The slot a character is shaped in: 0 for this face (and a character no
  // face has), else its fallback's.
  int ShapingSlot(char32_t c) const {
    if (FT_Get_Char_Index(face_, c) != 0) return 0;
    const int slot = FallbackSlot(c);
    return slot && SlotInstance(slot) ? slot : 0;
  }
  // Whether the face of a slot has a character.
  bool SlotHas(int slot, char32_t c) const {
    const FreeTypeInstance* f = slot ? SlotInstance(slot) : this;
    return f && FT_Get_Char_Index(f->face_, c) != 0;
  }

  // Sets the axes of a named instance (its number, from 1; 0 for none) and
  // those a match names beyond it, each within its range. False when the
  // face has no such instance or FreeType cannot set them.
  static bool SetVariation(FT_Face face, int instance, const std::vector<AxisValue>& variation) {
    if (instance == 0 && variation.empty()) return true;
    FT_MM_Var* mm = nullptr;
    if (!FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &mm) != 0 || !mm) return false;
    const std::vector<std::int32_t> values = InstanceValues(*mm, instance);
    std::vector<FT_Fixed> coords(values.begin(), values.end());
    for (const AxisValue& v : variation)
      for (FT_UInt a = 0; a < mm->num_axis && !values.empty(); ++a)
        if (mm->axis[a].tag == v.tag) {
          const std::int32_t low = Fixed32(mm->axis[a].minimum), high = Fixed32(mm->axis[a].maximum);
          coords[a] = std::clamp(v.value, std::min(low, high), std::max(low, high));
        }
    FT_Done_MM_Var(Library(), mm);
    if (values.empty()) return false;
    // FreeType answers -1 for coordinates it has already.
    const FT_Error set = FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(coords.size()), coords.data());
    return set == 0 || set == -1;
  }

  // The font that draws a character this face lacks, and the key to ask it
  // for; null (and the key this face draws) when this face has it or no
  // other face does. A glyph key goes to the face of its slot. A font made
  // as another's fallback takes nothing from others.
  std::pair<const FreeTypeInstance*, char32_t> FallbackFor(char32_t c) const {
    if (c == cp932::kInvalid || asFallback_) return {nullptr, c};
    if (IsGlyphKey(c)) {
      const int slot = GlyphKeySlot(c);
      if (slot == 0) return {nullptr, c};
      const FreeTypeInstance* other = SlotInstance(slot);
      // A slot of this face's own file, or one that cannot be opened: this
      // face's glyph of that index, or its missing glyph.
      if (!other) return {nullptr, GlyphKey(0, OwnSlot(slot) ? GlyphKeyIndex(c) : 0)};
      return {other, GlyphKey(0, GlyphKeyIndex(c))};
    }
    if (FT_Get_Char_Index(face_, c) != 0) return {nullptr, c};
    const int slot = FallbackSlot(c);
    const FreeTypeInstance* other = slot ? SlotInstance(slot) : nullptr;
    return {other, c};
  }

  // The slot of the face this face takes a character from: the default
  // Japanese font when it has it (as the platform links fonts), else
  // fontconfig's face for the character; 0 for none. Remembered per
  // character.
  int FallbackSlot(char32_t c) const {
    if (auto it = fallbackSlots_.find(c); it != fallbackSlots_.end()) return it->second;
    int chosen = 0;
    for (const int slot : {Fallbacks().DefaultSlot(), -1}) {
      const int candidate = slot >= 0 ? slot : Fallbacks().SlotFor(c);
      // The default Japanese font is no fallback of a face of its own file.
      if (slot >= 0 && Fallbacks().Face(candidate).path == path_) continue;
      const FreeTypeInstance* other = candidate ? SlotInstance(candidate) : nullptr;
      if (other && FT_Get_Char_Index(other->face_, c) != 0) {
        chosen = candidate;
        break;
      }
    }
    fallbackSlots_.emplace(c, chosen);
    return chosen;
  }

  // Whether a slot's face is this face's own file.
  bool OwnSlot(int slot) const {
    const FaceMatch face = Fallbacks().Face(slot);
    return face.path == path_ && (face.index & 0xFFFF) == (index_ & 0xFFFF);
  }

  // This face's size and rendering in the face of a slot, made for this
  // instance alone (it takes nothing from others, so fonts never hold each
  // other); null for this face's own file and a face that cannot be opened.
  const FreeTypeInstance* SlotInstance(int slot) const {
    if (slot <= 0 || slot > FallbackFaces::kMaxSlots) return nullptr;
    const auto at = static_cast<std::size_t>(slot);
    if (at >= slotInstances_.size()) slotInstances_.resize(at + 1);
    SlotEntry& entry = slotInstances_[at];
    if (!entry.looked) {
      entry.looked = true;
      const FaceMatch face = Fallbacks().Face(slot);
      if (!face.path.empty() && !OwnSlot(slot)) {
        entry.instance = Open(face, ppem_, rendering_);
        if (entry.instance) entry.instance->asFallback_ = true;
      }
    }
    return entry.instance.get();
  }

  FT_UInt GlyphIndex(char32_t c) const {
    if (c == cp932::kInvalid) return 0;
    if (IsGlyphKey(c)) return GlyphKeyIndex(c) < face_->num_glyphs ? GlyphKeyIndex(c) : 0;
    return FT_Get_Char_Index(face_, c);
  }

  void ComputeMetrics() {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
    const std::int64_t upem = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
    const std::int64_t ppem = ppem_;
    TEXTMETRIC& tm = metrics_;
    design_.unitsPerEm = static_cast<int>(upem);
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      design_.ascent = os2->usWinAscent;
      design_.descent = os2->usWinDescent;
      tm.tmAscent = static_cast<int>(RoundDiv(os2->usWinAscent * ppem, upem));
      tm.tmDescent = static_cast<int>(RoundDiv(os2->usWinDescent * ppem, upem));
      tm.tmAveCharWidth = static_cast<int>(RoundDiv(std::max<std::int64_t>(os2->xAvgCharWidth, 0) * ppem, upem));
      if (hhea) {
        const std::int64_t gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) -
                                                   (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = static_cast<int>(RoundDiv(std::max<std::int64_t>(gap, 0) * ppem, upem));
      }
    } else {
      design_.ascent = face_->ascender;
      design_.descent = -face_->descender;
      tm.tmAscent = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
      tm.tmDescent = static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - ppem_);
    tm.tmMaxCharWidth = static_cast<int>(
        RoundDiv((face_->bbox.xMax - face_->bbox.xMin) * ppem, upem));
    if (tm.tmAveCharWidth == 0) tm.tmAveCharWidth = Advance(U'x');
    tm.tmWeight = 400;
    tm.tmCharSet = FT_Get_Char_Index(face_, U'\u3042') ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  }

  std::shared_ptr<const FontBytes> file_;  // what face_ reads
  FT_Face face_;
  FT_Int32 loadFlags_ = FT_LOAD_TARGET_MONO;
  DesignMetrics design_;
  mutable std::unordered_map<char32_t, int> advances_;
  mutable std::unordered_map<char32_t, Stored> glyphs_;
  mutable Stored scratch_;
  mutable std::size_t keptBytes_ = 0;  // the bits of glyphs_
  int index_ = 0;  // the face's index in its file
  bool asFallback_ = false;  // made as another instance's fallback
  mutable std::unordered_map<char32_t, int> fallbackSlots_;  // by character: FallbackSlot's
  mutable std::vector<SlotEntry> slotInstances_;            // by slot
  mutable hb_font_t* hb_ = nullptr;
  // Lines shaped, by their text: a redraw shapes each line again.
  mutable std::unordered_map<std::string, ShapedLine> shapedLines_;
  static constexpr std::size_t kShapedLinesKept = 64;
};

// Instances by (file, face index, pixel size). Recently used ones are kept
// alive so that fonts made on every call find their glyphs again.
class InstanceCache {
 public:
  static constexpr std::size_t kKeep = 64;

  std::shared_ptr<FreeTypeInstance> Get(const FaceMatch& match, int ppem, const GlyphRendering& rendering = {}) {
    CatchUp();
    const Key key{match.path, match.index, match.variation, ppem, static_cast<int>(rendering.target),
                  rendering.hinting, rendering.lcdFilter, rendering.stemDarkening, rendering.shaped};
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
      if (it->first == key) {
        recent_.splice(recent_.begin(), recent_, it);
        return it->second;
      }
    }
    auto inst = FreeTypeInstance::Open(match, ppem, rendering);
    if (!inst) return nullptr;
    recent_.emplace_front(key, inst);
    if (recent_.size() > kKeep) recent_.pop_back();
    return inst;
  }

  void Forget(const std::string& path) {
    recent_.remove_if([&](const auto& entry) { return std::get<0>(entry.first) == path; });
  }

 private:
  // Forgets the paths forgotten since the last call.
  void CatchUp() {
    for (const std::string& path : ForgottenFontPaths(seen_)) Forget(path);
  }

  std::size_t seen_ = 0;  // the forgotten paths caught up with
  using Key = std::tuple<std::string, int, std::vector<AxisValue>, int, int, int, int, bool, bool>;
  std::list<std::pair<Key, std::shared_ptr<FreeTypeInstance>>> recent_;
};

// The calling thread's instances.
InstanceCache& Instances() {
  thread_local InstanceCache cache;
  return cache;
}

}  // namespace

FaceMatch MatchFace(std::string_view face);

namespace {

int FallbackFaces::SlotOf(const FaceMatch& face) {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].path == face.path && slots_[i].index == face.index) return static_cast<int>(i + 1);
  if (slots_.size() >= static_cast<std::size_t>(kMaxSlots)) return 0;
  slots_.push_back(face);
  return static_cast<int>(slots_.size());
}

int FallbackFaces::DefaultSlot() {
  {
    const std::lock_guard hold(lock_);
    if (defaultSlot_ >= 0) return defaultSlot_;
  }
  // MatchFace takes locks of its own: not under lock_.
  FaceMatch face = MatchFace("");
  face.variation.clear();
  const std::lock_guard hold(lock_);
  if (defaultSlot_ < 0) defaultSlot_ = face.path.empty() ? 0 : SlotOf(face);
  return defaultSlot_;
}

int FallbackFaces::SlotFor(char32_t c) {
  const std::lock_guard hold(lock_);
  if (auto it = byCharacter_.find(c); it != byCharacter_.end()) return it->second;
  if (!sortedLooked_) {
    sortedLooked_ = true;
    // Every installed scalable font, in the order fontconfig ranks them
    // for the default pattern: what it would fall back through.
    if (FcInit()) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      sorted_ = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
      FcPatternDestroy(pattern);
    }
  }
  int slot = 0;
  for (int i = 0; sorted_ && i < sorted_->nfont; ++i) {
    FcPattern* font = sorted_->fonts[i];
    FcCharSet* charset = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, c) ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    FaceMatch face;
    face.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    // A variable font's named instance: the face at its defaults.
    face.index &= 0xFFFF;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
      face.family = reinterpret_cast<const char*>(family);
    face.installed = true;
    slot = SlotOf(face);
    break;
  }
  byCharacter_.emplace(c, slot);
  return slot;
}

FaceMatch FallbackFaces::Face(int slot) {
  const std::lock_guard hold(lock_);
  if (slot < 1 || static_cast<std::size_t>(slot) > slots_.size()) return {};
  return slots_[static_cast<std::size_t>(slot) - 1];
}

// Runs of a line that are shaped apart: one direction, one face, one script.
struct ShapingRun {
  std::size_t start = 0, length = 0;
  FriBidiLevel level = 0;
  int slot = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// The runs in visual order: from the highest level down to the lowest odd
// one, every sequence of runs at that level or above reversed (rule L2 of
// the bidirectional algorithm, at the runs' granularity: the glyphs within
// a right-to-left run come reversed from HarfBuzz).
void ReorderRuns(std::vector<ShapingRun>& runs) {
  if (runs.empty()) return;
  int highest = 0, lowestOdd = 255;
  for (const ShapingRun& r : runs) {
    highest = std::max<int>(highest, r.level);
    if (r.level & 1) lowestOdd = std::min<int>(lowestOdd, r.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

// Pixels of a 26.6 value, halves up.
std::int64_t Round64(std::int64_t v) { return (v + 32) >> 6; }

}  // namespace

const FontInstance::ShapedLine& FreeTypeInstance::Shape(std::string_view line) const {
  if (auto it = shapedLines_.find(std::string(line)); it != shapedLines_.end()) return it->second;
  if (shapedLines_.size() >= kShapedLinesKept) shapedLines_.clear();
  ShapedLine& out = shapedLines_[std::string(line)];
  // The characters that are laid out: control characters take no room.
  std::u32string text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 0;
    const char32_t c = utf8::Decode(line.data() + i, line.size() - i, &n);
    i += n;
    if (!IsControl(c)) text += c;
  }
  if (text.empty()) return out;
  const auto count = static_cast<FriBidiStrIndex>(std::min<std::size_t>(text.size(), 0x3FFFFFFF));
  const std::size_t n = static_cast<std::size_t>(count);
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  // Levels by the bidirectional algorithm, the paragraph's direction from
  // its first strong character; all left to right when FriBidi fails.
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n, 0);
  fribidi_get_bidi_types(chars, count, types.data());
  fribidi_get_bracket_types(chars, count, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction, levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
  // Each character's face and script. A mark stays with the face of the
  // character before it when that face has it; a character of the common
  // or inherited script takes the script of the run it is in.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<ShapingRun> runs;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = text[i];
    int slot = ShapingSlot(c);
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
    const bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
    if (mark && !runs.empty() && SlotHas(runs.back().slot, c)) slot = runs.back().slot;
    hb_script_t script = hb_unicode_script(unicode, c);
    const bool common = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
    if (!runs.empty()) {
      ShapingRun& last = runs.back();
      if (common) script = last.script;
      if (last.script == HB_SCRIPT_COMMON && !common && last.level == levels[i] && last.slot == slot)
        last.script = script;
      if (last.level == levels[i] && last.slot == slot && last.script == script) {
        ++last.length;
        continue;
      }
    }
    runs.push_back(ShapingRun{i, 1, levels[i], slot, script});
  }
  ReorderRuns(runs);
  hb_buffer_t* buffer = hb_buffer_create();
  std::int64_t pen = 0;  // 26.6
  for (const ShapingRun& run : runs) {
    const FreeTypeInstance* face = run.slot ? SlotInstance(run.slot) : this;
    if (!face) continue;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(text.data()), static_cast<int>(n),
                             static_cast<unsigned>(run.start), static_cast<int>(run.length));
    hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : run.script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(face->HarfBuzzFont(), buffer, nullptr, 0);
    unsigned glyphs = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &glyphs);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    for (unsigned g = 0; g < glyphs; ++g) {
      ShapedGlyph placed;
      placed.key = GlyphKey(run.slot, info[g].codepoint);
      placed.x = Round64(pen + pos[g].x_offset);
      placed.rise = static_cast<int>(Round64(pos[g].y_offset));
      out.glyphs.push_back(placed);
      pen += pos[g].x_advance;
    }
  }
  hb_buffer_destroy(buffer);
  out.width = Round64(pen);
  return out;
}

namespace {

// Whether the matched font carries the requested family name (any of its
// localised names).
bool HasFamily(FcPattern* font, const std::string& family) {
  const std::string wanted = FoldName(family);
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FoldName(reinterpret_cast<const char*>(name)) == wanted) return true;
  }
  return false;
}

constexpr std::size_t kFaceBytes = LF_FACESIZE - 1;  // a face name's bytes at most

}  // namespace

namespace {

// The installed family (UTF-8) whose name is longer than a face name can be
// and reads `face` when cut: cut at a character, as the font list shows it,
// or at the 31st byte, as a LOGFONT keeps a longer name. Empty when none.
std::string FamilyOfCutName(std::string_view face) {
  if (face.size() + 1 < kFaceBytes || !FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!fonts) return {};
  std::string found;
  for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
      const std::string name = cp932::FromUtf8(reinterpret_cast<const char*>(family));
      if (name.size() <= kFaceBytes) continue;
      if (CutFaceName(name) == face || std::string_view(name).substr(0, kFaceBytes) == face) {
        found = reinterpret_cast<const char*>(family);
        break;
      }
    }
  }
  FcFontSetDestroy(fonts);
  return found;
}

FaceMatch Match(const std::string& familyUtf8, bool japaneseOnly) {
  FaceMatch result;
  if (!FcInit()) return result;
  FcPattern* pattern = FcPatternCreate();
  if (!japaneseOnly && !familyUtf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &res);
  FcPatternDestroy(pattern);
  if (!font) return result;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
    result.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    result.index = index;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
      result.family = reinterpret_cast<const char*>(family);
  }
  FcPatternDestroy(font);
  return result;
}

}  // namespace

void LOGFONT::SetFaceName(std::string_view face) {
  std::memset(lfFaceName, 0, sizeof lfFaceName);
  std::memcpy(lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
}

int ScreenDpiY() { return g_screenDpiY; }
void SetScreenDpiY(int dpi) { g_screenDpiY = std::clamp(dpi, 1, 9600); }

namespace {

// Faces of Windows Japanese systems and the installed families that stand in
// for them, in order of preference, as a font mapper's substitution table.
struct Substitute {
  const char* faces[4];
  const char* families[4];
};
constexpr Substitute kSubstitutes[] = {
    {{"MS UI Gothic", "ＭＳ Ｐゴシック", "MS PGothic", "メイリオ"},
     {"IPAPGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"}},
    {{"ＭＳ ゴシック", "MS Gothic", nullptr, nullptr},
     {"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic"}},
    {{"ＭＳ 明朝", "MS Mincho", nullptr, nullptr},
     {"IPAMincho", "Noto Serif CJK JP", "TakaoMincho", nullptr}},
    {{"ＭＳ Ｐ明朝", "MS PMincho", nullptr, nullptr},
     {"IPAPMincho", "Noto Serif CJK JP", "TakaoPMincho", nullptr}},
};

// What a matched font is: the named family itself, and whether it covers
// Japanese.
struct Identity {
  bool named = false;
  bool japanese = false;
};

// The font's own pattern in fontconfig's font sets: its names and languages
// as fontconfig's cache holds them, without opening the file. Null when the
// configuration does not list it. Valid until the configuration changes.
FcPattern* ListedPattern(const FaceMatch& match) {
  // The installed fonts: satin adds none to fontconfig (font files the user
  // opens are matched apart, font_file.h).
  const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        match.path == reinterpret_cast<const char*>(file) &&
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && index == match.index)
      return fonts->fonts[i];
  }
  return nullptr;
}

Identity Identify(const FaceMatch& match, const std::string& family) {
  Identity id;
  if (match.path.empty()) return id;
  // A matched font is one fontconfig lists; reading the file's names (and
  // its whole character map) again is the slow way, for a font it does not.
  FcPattern* probe = ListedPattern(match);
  FcPattern* queried = nullptr;
  if (!probe) {
    queried = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(match.path.c_str()),
                              static_cast<unsigned>(match.index), nullptr, nullptr);
    probe = queried;
  }
  if (!probe) return id;
  id.named = !family.empty() && HasFamily(probe, family);
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(probe, FC_LANG, 0, &langs) == FcResultMatch)
    id.japanese = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
  if (queried) FcPatternDestroy(queried);
  return id;
}

// The faces matched, by face name: matching asks fontconfig (and a font
// file's names) again for nothing.
struct MatchCache {
  // Taken before the registry of opened files' lock (AddedFace), which is
  // taken before the font bytes' (font_file.h, font_bytes.h).
  std::mutex lock;
  std::map<std::string, FaceMatch, std::less<>> matches;  // guarded by lock
  std::uint64_t added = 0;  // guarded by lock: the AddedFontsGeneration the matches were made in
};

MatchCache& Matches() {
  static MatchCache cache;
  return cache;
}

}  // namespace

FaceMatch MatchFace(std::string_view face) {
  MatchCache& cache = Matches();
  const std::lock_guard hold(cache.lock);
  // A file added or forgotten may change any match.
  if (const std::uint64_t added = AddedFontsGeneration(); added != cache.added) {
    cache.matches.clear();
    cache.added = added;
  }
  auto& matches = cache.matches;
  if (auto it = matches.find(face); it != matches.end()) return it->second;
  // A font file the user opened comes before every installed font.
  if (auto opened = AddedFace(face)) {
    matches.emplace(std::string(face), *opened);
    return *opened;
  }
  const std::string utf8 = cp932::ToUtf8(face);
  // fontconfig ranks the family before the language, so an installed face
  // wins; a face that is not installed gets its aliases or the best font for
  // Japanese.
  FaceMatch match = Match(utf8, false);
  const Identity id = Identify(match, utf8);
  match.installed = id.named;
  if (!id.named) {
    // A family whose name is too long for a face name comes here cut.
    if (const std::string full = FamilyOfCutName(face); !full.empty()) {
      FaceMatch candidate = Match(full, false);
      if (Identify(candidate, full).named) {
        matches.emplace(std::string(face), candidate);
        return candidate;
      }
    }
    // A Windows face that is not installed: its usual stand-in, if there is
    // one; else an alias, unless it leads away from Japanese.
    for (const Substitute& sub : kSubstitutes) {
      const bool listed = std::any_of(std::begin(sub.faces), std::end(sub.faces),
                                      [&](const char* f) { return f && utf8 == f; });
      if (!listed) continue;
      for (const char* family : sub.families) {
        if (!family) continue;
        FaceMatch candidate = Match(family, false);
        if (Identify(candidate, family).named) {
          matches.emplace(std::string(face), candidate);
          return candidate;
        }
      }
    }
    if (!match.path.empty() && !utf8.empty() && !id.japanese) match = Match(utf8, true);
  }
  matches.emplace(std::string(face), match);
  return match;
}

struct Font::Impl {
  LOGFONT lf;
  GlyphRendering rendering;
  FaceStyle style;
  std::shared_ptr<FreeTypeInstance> instance;
};

GlyphRendering GlyphRendering::Normalized() const {
  GlyphRendering r = *this;
  if (r.hinting < kHintDefault || r.hinting > kHintAuto) r.hinting = kHintDefault;
  const bool lcd = r.target == Target::kLcd || r.target == Target::kLcdV;
  if (!lcd || r.lcdFilter < kLcdFilterDefault || r.lcdFilter > kLcdFilterNone) r.lcdFilter = kLcdFilterDefault;
  if (r.target == Target::kMono) r.stemDarkening = false;
  return r;
}

std::int64_t PointFontCharHeight(std::int64_t tenths) {
  return RoundDiv(std::abs(tenths) * ScreenDpiY(), 720);
}

bool Font::CreatePointFont(int tenths, std::string_view face, const GlyphRendering& rendering) {
  return CreatePointFont(tenths, face, FaceStyle{}, rendering);
}

bool Font::CreateFontIndirect(const LOGFONT& lf, const GlyphRendering& rendering) {
  return CreateFontIndirect(lf, FaceStyle{}, rendering);
}

bool Font::CreatePointFont(int tenths, std::string_view face, const FaceStyle& style,
                           const GlyphRendering& rendering) {
  const std::int64_t height = PointFontCharHeight(tenths);
  LOGFONT lf;
  lf.lfHeight = -static_cast<std::int32_t>(std::min<std::int64_t>(height, kMaxCharHeight));
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.SetFaceName(face);
  return CreateFontIndirect(lf, style, rendering);
}

bool Font::CreateFontIndirect(const LOGFONT& lf, const FaceStyle& style, const GlyphRendering& asked) {
  const GlyphRendering rendering = asked.Normalized();
  impl_.reset();
  const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  const FaceMatch match = style.empty() ? MatchFace(face) : MatchFace(face, style);
  if (match.path.empty()) return false;

  const std::int64_t h = lf.lfHeight;
  std::int64_t ppem;
  if (h < 0) {
    ppem = -h;
  } else if (h > 0) {
    // A cell height: find the em that gives that ascent + descent.
    auto probe = Instances().Get(match, 1000);
    if (!probe) return false;
    const std::int64_t cell1000 = std::max(probe->metrics().tmHeight, 1);
    ppem = RoundDiv(h * 1000, cell1000);
  } else {
    ppem = kDefaultCharHeight;
  }
  ppem = std::clamp<std::int64_t>(ppem, 1, kMaxCharHeight);

  auto instance = Instances().Get(match, static_cast<int>(ppem), rendering);
  if (!instance) return false;
  auto impl = std::make_shared<Impl>();
  impl->lf = lf;
  impl->rendering = rendering;
  impl->style = style;
  impl->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  impl->instance = std::move(instance);
  impl_ = std::move(impl);
  return true;
}

bool Font::GetLogFont(LOGFONT* lf) const {
  if (!impl_ || !lf) return false;
  *lf = impl_->lf;
  return true;
}

GlyphRendering Font::rendering() const { return impl_ ? impl_->rendering : GlyphRendering{}; }

const FaceStyle& Font::Style() const {
  static const FaceStyle none;
  return impl_ ? impl_->style : none;
}

const FontInstance* Font::instance() const {
  return impl_ ? impl_->instance.get() : nullptr;
}

std::unique_ptr<OutlineGlyph> FontInstance::RenderOutline(char32_t) const { return nullptr; }

bool FontInstance::DrawnWhole(const Glyph& placement, int ppem) {
  const std::int64_t most = std::int64_t{kWholeEms} * std::max(ppem, 0) + 64;
  return placement.width <= most && placement.rows <= most &&
         std::uint64_t(std::max(placement.pitch, 0)) * std::uint64_t(std::max(placement.rows, 0)) <= kWholeBytes;
}

FontInstance::FontInstance() : id_([] {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}()) {}

const FontInstance::ShapedLine& FontInstance::Shape(std::string_view line) const {
  shaped_ = ShapedLine{};
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t n = 0;
    const char32_t c = utf8::Decode(line.data() + i, line.size() - i, &n);
    i += n;
    shaped_.glyphs.push_back(ShapedGlyph{c, shaped_.width, 0});
    shaped_.width += Advance(c);
  }
  return shaped_;
}

int TextWidth(const FontInstance& font, std::string_view text) {
  if (font.rendering().shaped)
    return static_cast<int>(std::clamp<std::int64_t>(font.Shape(text).width, -0x3FFFFFFF, 0x3FFFFFFF));
  std::int64_t width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 0;
    const char32_t c = utf8::Decode(text.data() + i, text.size() - i, &n);
    width += font.Advance(c);
    i += n;
  }
  return static_cast<int>(std::min<std::int64_t>(width, 0x3FFFFFFF));
}

}  // namespace plat

namespace plat {

std::vector<std::string> EnumJapaneseFamilies() {
  std::vector<std::string> names;
  if (!FcInit()) return names;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!fonts) return names;
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    std::string name = ListedFamilyName(fonts->fonts[i]);
    if (name.empty() || name[0] == '@') continue;
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  FcFontSetDestroy(fonts);
  return names;
}

}  // namespace plat

namespace plat {
namespace {

// UTF-16 big-endian to UTF-8, an unpaired surrogate as U+FFFD.
std::string Utf16ToUtf8(const FT_Byte* bytes, FT_UInt length) {
  std::string out;
  for (FT_UInt i = 0; i + 1 < length; i += 2) {
    char32_t c = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
      const char32_t low = static_cast<char32_t>(bytes[i + 2] << 8 | bytes[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    utf8::Append(out, c);
  }
  return out;
}

// The English (United States) Windows name of an id, else the first
// Windows Unicode one; empty when there is none.
std::string WindowsName(FT_Face face, FT_UInt id) {
  std::string first;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id || name.platform_id != TT_PLATFORM_MICROSOFT ||
        (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_UCS_4))
      continue;
    std::string text = Utf16ToUtf8(name.string, name.string_len);
    if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES && !text.empty()) return text;
    if (first.empty()) first = std::move(text);
  }
  return first;
}

// The face of the file a match names (without its named instance), opened
// from the font layer's bytes for a while, on the calling thread.
class FaceProbe {
 public:
  explicit FaceProbe(const FaceMatch& match) : bytes_(LoadFontBytes(match.path)) {
    if (!bytes_ || !Library()) return;
    const std::lock_guard hold(FaceLock());
    if (FT_New_Memory_Face(Library(), bytes_->data(), static_cast<FT_Long>(bytes_->size()), match.index & 0xFFFF,
                           &face_) != 0)
      face_ = nullptr;
  }
  ~FaceProbe() {
    if (mm_) FT_Done_MM_Var(Library(), mm_);
    if (!face_) return;
    const std::lock_guard hold(FaceLock());
    FT_Done_Face(face_);
  }
  FaceProbe(const FaceProbe&) = delete;
  FaceProbe& operator=(const FaceProbe&) = delete;

  FT_Face face() const { return face_; }
  // The face's axes and named instances; null for a static face.
  const FT_MM_Var* Variable() {
    if (!mm_ && face_ && FT_HAS_MULTIPLE_MASTERS(face_) && FT_Get_MM_Var(face_, &mm_) != 0) mm_ = nullptr;
    return mm_;
  }

 private:
  std::shared_ptr<const FontBytes> bytes_;
  FT_Face face_ = nullptr;
  FT_MM_Var* mm_ = nullptr;
};

// The named instance (its number, from 1) whose values are the axes'
// defaults: the style a variable face's own index draws. 0 for none.
int DefaultInstance(const FaceMatch& face) {
  FaceProbe probe(face);
  const FT_MM_Var* mm = probe.Variable();
  if (!mm) return 0;
  const std::vector<std::int32_t> defaults = InstanceValues(*mm, 0);
  for (int k = 1; k <= static_cast<int>(mm->num_namedstyles) && k <= kMaxListedStyles; ++k)
    if (InstanceValues(*mm, k) == defaults) return k;
  return 0;
}

// The English style name of an installed face's pattern, else its first.
std::string PatternStyle(FcPattern* font) {
  FcChar8* style = nullptr;
  FcChar8* lang = nullptr;
  std::string first;
  for (int k = 0; FcPatternGetString(font, FC_STYLE, k, &style) == FcResultMatch; ++k) {
    const std::string name = reinterpret_cast<const char*>(style);
    if (first.empty()) first = name;
    if (FcPatternGetString(font, FC_STYLELANG, k, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)).starts_with("en"))
      return name;
  }
  return first;
}

// The styles fontconfig lists for an installed family: every scalable
// face, a variable font's named instances in the place of the font itself.
std::vector<FaceStyleEntry> InstalledFamilyStyles(const std::string& family, int* total, std::vector<int>* widths) {
  *total = 0;
  std::vector<FaceStyleEntry> styles;
  if (family.empty() || !FcInit()) return styles;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_STYLELANG, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                          FC_VARIABLE, FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!fonts) return styles;
  // The faces whose named instances are listed: the variable font itself
  // is then not a style of its own.
  std::set<std::pair<std::string, int>> withInstances;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && (index >> 16) != 0)
      withInstances.emplace(reinterpret_cast<const char*>(file), index & 0xFFFF);
  }
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    FcBool variable = FcFalse;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
    const std::string path = reinterpret_cast<const char*>(file);
    if (variable && (index >> 16) == 0 && withInstances.count({path, index})) continue;
    const std::string style = PatternStyle(font);
    if (!seen.insert(FoldName(style)).second) continue;
    ++*total;
    if (static_cast<int>(styles.size()) >= kMaxListedStyles) continue;
    FaceStyleEntry entry;
    entry.name = style;
    entry.face.path = path;
    entry.face.index = index;
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
      entry.face.family = reinterpret_cast<const char*>(name);
    entry.face.installed = true;
    int value = 0;
    entry.weight = FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch ? value : FC_WEIGHT_REGULAR;
    entry.slant = FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch ? value : FC_SLANT_ROMAN;
    widths->push_back(FcPatternGetInteger(font, FC_WIDTH, 0, &value) == FcResultMatch ? value : FC_WIDTH_NORMAL);
    styles.push_back(std::move(entry));
  }
  FcFontSetDestroy(fonts);
  return styles;
}

bool SameFace(const FaceMatch& a, const FaceMatch& b) { return a.path == b.path && a.index == b.index; }

// What styles and styled matches are kept, by face name: asked again for
// nothing while no font file is added or forgotten.
struct StyleCache {
  std::mutex lock;
  std::uint64_t added = 0;                                      // guarded by lock
  std::map<std::string, FamilyStyles, std::less<>> families;     // guarded by lock
  std::map<std::string, FaceMatch, std::less<>> matches;         // guarded by lock
  std::map<std::string, FaceAxes, std::less<>> axes;             // guarded by lock: by file, index and variation
  // Catches up with the font files added or forgotten; under lock.
  void CatchUp() {
    if (const std::uint64_t now = AddedFontsGeneration(); now != added) {
      families.clear();
      matches.clear();
      axes.clear();
      added = now;
    }
  }
  // The value kept in `map` for `key`; made (outside the lock) and kept
  // when there is none.
  template <class Value, class Make>
  Value Kept(std::map<std::string, Value, std::less<>>& map, std::string_view key, Make&& make) {
    {
      const std::lock_guard hold(lock);
      CatchUp();
      if (auto it = map.find(key); it != map.end()) return it->second;
    }
    Value made = make();
    const std::lock_guard hold(lock);
    CatchUp();
    map.emplace(std::string(key), made);
    return made;
  }
};

StyleCache& Styles() {
  static StyleCache cache;
  return cache;
}

FamilyStyles ListFamilyStyles(std::string_view face) {
  FamilyStyles family;
  const FaceMatch match = MatchFace(face);
  if (match.path.empty()) return family;
  std::vector<int> widths;
  family.styles = AddedFamilyStyles(face, &family.total);
  if (!family.styles.empty()) {
    widths.assign(family.styles.size(), FC_WIDTH_NORMAL);
    family.family = family.styles.front().face.family;
  } else {
    // The family itself, else the one it is drawn with.
    family.family = cp932::ToUtf8(face);
    family.styles = InstalledFamilyStyles(match.installed ? family.family : match.family, &family.total, &widths);
    if (family.styles.empty() && match.installed) {
      family.styles = InstalledFamilyStyles(match.family, &family.total, &widths);
    }
    if (!match.installed || family.family.empty()) family.family = match.family;
  }
  std::vector<std::size_t> order(family.styles.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const FaceStyleEntry& x = family.styles[a];
    const FaceStyleEntry& y = family.styles[b];
    return std::tuple(widths[a], x.weight, x.slant) < std::tuple(widths[b], y.weight, y.slant);
  });
  std::vector<FaceStyleEntry> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(family.styles[i]));
  family.styles = std::move(sorted);
  // The style the face name alone draws: its face, or for a variable face
  // the named instance at the axes' defaults.
  FaceMatch drawn = match;
  if ((drawn.index >> 16) == 0)
    if (const int instance = DefaultInstance(drawn)) drawn.index |= instance << 16;
  for (std::size_t i = 0; i < family.styles.size(); ++i)
    if (SameFace(family.styles[i].face, drawn) || SameFace(family.styles[i].face, match))
      family.current = static_cast<int>(i);
  return family;
}

}  // namespace

FamilyStyles FaceFamilyStyles(std::string_view face) {
  StyleCache& cache = Styles();
  return cache.Kept(cache.families, face, [&] { return ListFamilyStyles(face); });
}

namespace {

FaceAxes ReadAxes(const FaceMatch& match) {
  FaceAxes result;
  FaceProbe probe(match);
  const FT_MM_Var* mm = probe.Variable();
  if (!mm) return result;
  result.total = static_cast<int>(mm->num_axis);
  std::vector<std::int32_t> values = InstanceValues(*mm, match.index >> 16);
  if (values.empty()) values = InstanceValues(*mm, 0);
  for (FT_UInt a = 0; a < mm->num_axis && a < static_cast<FT_UInt>(kMaxListedAxes); ++a) {
    const FT_Var_Axis& axis = mm->axis[a];
    FontAxis out;
    out.tag = static_cast<AxisTag>(axis.tag);
    out.name = WindowsName(probe.face(), axis.strid);
    if (out.name.empty() && axis.name) out.name = axis.name;
    if (out.name.empty()) out.name = AxisTagText(out.tag);
    out.minimum = Fixed32(axis.minimum);
    out.defaultValue = Fixed32(axis.def);
    out.maximum = Fixed32(axis.maximum);
    FT_UInt flags = 0;
    out.hidden = FT_Get_Var_Axis_Flags(const_cast<FT_MM_Var*>(mm), a, &flags) == 0 && (flags & FT_VAR_AXIS_FLAG_HIDDEN);
    result.axes.push_back(std::move(out));
    result.values.push_back(values[a]);
  }
  // The values of the axes the match sets.
  for (const AxisValue& v : match.variation)
    for (std::size_t a = 0; a < result.axes.size(); ++a)
      if (result.axes[a].tag == v.tag) result.values[a] = ClampToAxis(result.axes[a], v.value);
  return result;
}

}  // namespace

FaceAxes AxesOfFace(const FaceMatch& match) {
  if (match.path.empty()) return {};
  const std::string key = match.path + '\0' + std::to_string(match.index) + '\0' + VariationText(match.variation);
  StyleCache& cache = Styles();
  return cache.Kept(cache.axes, key, [&] { return ReadAxes(match); });
}

FaceMatch MatchFace(std::string_view face, const FaceStyle& style) {
  if (style.empty()) return MatchFace(face);
  std::string key(face);
  key += '\0';
  key += style.style;
  key += '\0';
  key += VariationText(style.variation);
  StyleCache& cache = Styles();
  return cache.Kept(cache.matches, key, [&] {
    FaceMatch match = MatchFace(face);
    if (!style.style.empty() && !match.path.empty()) {
      const FamilyStyles family = FaceFamilyStyles(face);
      const std::string wanted = FoldName(style.style);
      for (const FaceStyleEntry& entry : family.styles)
        if (FoldName(entry.name) == wanted) {
          const bool installed = match.installed;
          match = entry.face;
          match.installed = installed;
          break;
        }
    }
    if (!style.variation.empty() && !match.path.empty()) {
      const FaceAxes axes = AxesOfFace(match);
      for (const AxisValue& v : style.variation)
        for (const FontAxis& axis : axes.axes)
          if (axis.tag == v.tag) {
            auto same = std::find_if(match.variation.begin(), match.variation.end(),
                                     [&](const AxisValue& m) { return m.tag == v.tag; });
            const AxisValue clamped{v.tag, ClampToAxis(axis, v.value)};
            if (same != match.variation.end()) {
              *same = clamped;
            } else {
              match.variation.push_back(clamped);
            }
          }
    }
    return match;
  });
}

}  // namespace plat
