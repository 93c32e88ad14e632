#include "platform/font.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/font_file.h"
#include "platform/font_internal.h"
#include "platform/freetype.h"

namespace plat {
namespace {

std::atomic<int> g_screenDpiY{96};

FT_Library Library() { return SharedFreeTypeLibrary(); }

// Fonts are used on more than one thread (the GUI's, and a view rendering
// beside it). A FreeType face belongs to the thread that made it: every
// thread has instances of its own (Instances()), and the library's list of
// faces, changed by making and freeing a face, is guarded by
// FreeTypeFaceLock().
std::mutex& FaceLock() { return FreeTypeFaceLock(); }

// The paths whose faces every thread forgets (ForgetFontData), in order;
// each thread's instances catch up with the list when next asked for one.
struct ForgottenPaths {
  std::mutex lock;
  std::vector<std::string> paths;     // guarded by lock
  std::atomic<std::size_t> count{0};  // written under lock
};
ForgottenPaths& Forgotten() {
  static ForgottenPaths forgotten;
  return forgotten;
}

std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
  return (num + den / 2) / den;
}

// A font file in memory once; every size of it is a face over it. An
// installed file is mapped, so that only the pages FreeType reads are
// loaded: a Japanese face is megabytes, and start-up opens two of them
// before the first window shows. A file the user opened is read whole: it
// may be rewritten while open (a font being made), and a mapping of a file
// cut short ends the program at the next glyph read past its new end.
struct FontFile {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::vector<unsigned char> read;  // the bytes of a file read whole
  bool mapped = false;

  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile() {
    if (mapped) munmap(const_cast<unsigned char*>(data), size);
  }
};

// The font data read, by path, and the lock that guards it: fonts are made
// on more than one thread.
std::mutex& FilesLock() {
  static std::mutex lock;
  return lock;
}

// Guarded by FilesLock().
std::map<std::string, std::weak_ptr<FontFile>>& Files() {
  static std::map<std::string, std::weak_ptr<FontFile>> files;
  return files;
}

std::shared_ptr<FontFile> LoadFile(const std::string& path) {
  // Asked before the files' lock: adding a font file forgets the data of
  // its path while holding the added files' lock.
  const bool added = IsAddedFontFile(path);
  const std::lock_guard hold(FilesLock());
  auto& files = Files();
  if (auto it = files.find(path); it != files.end()) {
    if (auto live = it->second.lock()) return live;
  }
  auto file = std::make_shared<FontFile>();
  if (added) {
    if (!ReadFontFileBytes(path, file->read)) return nullptr;
    file->data = file->read.data();
    file->size = file->read.size();
    files[path] = file;
    return file;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= std::numeric_limits<FT_Long>::max()) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      file->data = static_cast<const unsigned char*>(mapped);
      file->size = size;
      file->mapped = true;
    }
  }
  close(fd);
  if (!file->data) return nullptr;
  files[path] = file;
  return file;
}

// The FreeType library outlines are rendered with, apart from the faces
// they come from, on any thread: rendering an outline only reads the
// library (FreeType asks for a lock around making and ending faces, which
// this one never has).
FT_Library RasterLibrary() {
  static const FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

// A hinted glyph outline and the bitmap FreeType renders it into, for
// rendering on any thread: what FT_Render_Glyph does for a bilevel glyph
// (move the outline into the bitmap, its bottom-left corner at (0, 0), and
// run the bilevel rasteriser on it), with the library above.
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
    const FT_Library library = RasterLibrary();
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

class FreeTypeInstance;
// The default Japanese font at a size: where characters that a face lacks are
// taken from, as the platform links fonts.
std::shared_ptr<FreeTypeInstance> FallbackInstance(int ppem);

class FreeTypeInstance final : public FontInstance {
 public:
  static std::shared_ptr<FreeTypeInstance> Open(const FaceMatch& match, int ppem) {
    auto file = LoadFile(match.path);
    if (!file || !Library()) return nullptr;
    FT_Face face = nullptr;
    {
      const std::lock_guard hold(FaceLock());
      if (FT_New_Memory_Face(Library(), file->data, static_cast<FT_Long>(file->size), match.index, &face) != 0)
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
      const std::lock_guard hold(FaceLock());
      FT_Done_Face(face);
      return nullptr;
    }
    auto inst = std::shared_ptr<FreeTypeInstance>(new FreeTypeInstance(std::move(file), face));
    inst->ppem_ = ppem;
    inst->family_ = match.family;
    inst->path_ = match.path;
    inst->ComputeMetrics();
    return inst;
  }

  ~FreeTypeInstance() override {
    const std::lock_guard hold(FaceLock());
    FT_Done_Face(face_);
  }

  int Advance(char32_t c) const override {
    if (IsControl(c)) return 0;
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    if (const FreeTypeInstance* other = FallbackFor(c)) {
      const int advance = other->Advance(c);
      advances_.emplace(c, advance);
      return advance;
    }
    int advance = 0;
    if (FT_Load_Glyph(face_, GlyphIndex(c), FT_LOAD_TARGET_MONO) == 0)
      advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    advances_.emplace(c, advance);
    return advance;
  }

  bool DesignGlyph(char32_t c, GlyphOutline* out) const override {
    *out = GlyphOutline{};
    if (IsControl(c)) return false;
    if (const FreeTypeInstance* other = FallbackFor(c)) return other->DesignGlyph(c, out);
    // Font units as designed: no scaling, hence no hinting either.
    if (FT_Load_Glyph(face_, GlyphIndex(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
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
    if (IsControl(c) || ppem_ <= kCacheLimit) return nullptr;
    if (const FreeTypeInstance* other = FallbackFor(c)) return other->RenderOutline(c);
    // Loaded as Render loads it, without rendering: FreeType still places
    // and sizes the bitmap.
    if (FT_Load_Glyph(face_, GlyphIndex(c), FT_LOAD_TARGET_MONO) != 0) return nullptr;
    return FreeTypeOutline::From(face_->glyph);
  }

  Glyph Render(char32_t c) const override {
    if (IsControl(c)) return Glyph{};
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second.view();
    if (const FreeTypeInstance* other = FallbackFor(c)) return other->Render(c);
    Stored stored;
    if (FT_Load_Glyph(face_, GlyphIndex(c), FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = face_->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      stored.glyph.left = slot->bitmap_left;
      stored.glyph.top = slot->bitmap_top;
      stored.glyph.width = static_cast<int>(bm.width);
      stored.glyph.rows = static_cast<int>(bm.rows);
      stored.glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (ppem_ > kCacheLimit && bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.buffer && bm.rows > 0 &&
          bm.pitch > 0) {
        // A large glyph is not kept: FreeType's own bitmap serves until the
        // next call, without a copy of its megabytes.
        stored.glyph.pitch = bm.pitch;
        stored.glyph.bits = bm.buffer;
        scratch_ = std::move(stored);
        return scratch_.glyph;
      }
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.buffer && bm.rows > 0) {
        // Copy with a positive pitch, whatever FreeType's sign.
        const int pitch = std::abs(bm.pitch);
        stored.glyph.pitch = pitch;
        stored.bits.resize(static_cast<std::size_t>(pitch) * bm.rows);
        for (unsigned r = 0; r < bm.rows; ++r) {
          const unsigned char* src =
              bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(r) * pitch
                            : bm.buffer + static_cast<std::ptrdiff_t>(bm.rows - 1 - r) * pitch;
          std::memcpy(stored.bits.data() + static_cast<std::size_t>(r) * pitch, src,
                      static_cast<std::size_t>(pitch));
        }
      } else {
        stored.glyph.width = stored.glyph.rows = 0;
      }
    }
    if (ppem_ > kCacheLimit) {
      scratch_ = std::move(stored);
      return scratch_.view();
    }
    auto [it, inserted] = glyphs_.emplace(c, std::move(stored));
    return it->second.view();
  }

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

  FreeTypeInstance(std::shared_ptr<FontFile> file, FT_Face face)
      : file_(std::move(file)), face_(face) {}

  static bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

  // The font that draws a character this face lacks; null when this face
  // has it or no other font does.
  const FreeTypeInstance* FallbackFor(char32_t c) const {
    if (c == cp932::kInvalid || FT_Get_Char_Index(face_, c) != 0) return nullptr;
    if (!fallbackLooked_) {
      fallbackLooked_ = true;
      fallback_ = FallbackInstance(ppem_);
      if (fallback_ && fallback_->path_ == path_) fallback_.reset();
    }
    if (!fallback_ || FT_Get_Char_Index(fallback_->face_, c) == 0) return nullptr;
    return fallback_.get();
  }

  FT_UInt GlyphIndex(char32_t c) const {
    if (c == cp932::kInvalid) return 0;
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

  std::shared_ptr<FontFile> file_;
  FT_Face face_;
  DesignMetrics design_;
  mutable std::unordered_map<char32_t, int> advances_;
  mutable std::unordered_map<char32_t, Stored> glyphs_;
  mutable Stored scratch_;
  mutable bool fallbackLooked_ = false;
  mutable std::shared_ptr<FreeTypeInstance> fallback_;
};

// Instances by (file, face index, pixel size). Recently used ones are kept
// alive so that fonts made on every call find their glyphs again.
class InstanceCache {
 public:
  static constexpr std::size_t kKeep = 64;

  std::shared_ptr<FreeTypeInstance> Get(const FaceMatch& match, int ppem) {
    CatchUp();
    const Key key{match.path, match.index, ppem};
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
      if (it->first == key) {
        recent_.splice(recent_.begin(), recent_, it);
        return it->second;
      }
    }
    auto inst = FreeTypeInstance::Open(match, ppem);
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
    ForgottenPaths& forgotten = Forgotten();
    if (forgotten.count.load() == seen_) return;
    const std::lock_guard hold(forgotten.lock);
    for (; seen_ < forgotten.paths.size(); ++seen_) Forget(forgotten.paths[seen_]);
  }

  std::size_t seen_ = 0;
  using Key = std::tuple<std::string, int, int>;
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

std::shared_ptr<FreeTypeInstance> FallbackInstance(int ppem) {
  return Instances().Get(MatchFace(""), ppem);
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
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

std::string CutFaceName(std::string name) {
  std::size_t end = 0;
  while (end < name.size()) {
    const std::size_t next =
        end + (cp932::IsRuntimeLeadByte(static_cast<std::uint8_t>(name[end])) ? 2 : 1);
    if (next > kFaceBytes) break;
    end = next;
  }
  name.resize(std::min(end, name.size()));
  return name;
}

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

namespace {

// FreeType's memory, keeping the block of a large glyph bitmap for the next
// one. A factor-64 glyph is megabytes: fresh pages from the system for each
// one, handed back after it, cost more than rasterising it.
class RecyclingMemory {
 public:
  static FT_Memory Get() {
    static FT_MemoryRec_ memory{nullptr, &Alloc, &Free, &Realloc};
    return &memory;
  }

 private:
  static constexpr std::size_t kHeader = 16;  // the capacity, keeping malloc's alignment
  static constexpr std::size_t kKeepMin = std::size_t{1} << 20;
  static constexpr std::size_t kKeepMax = std::size_t{64} << 20;

  static std::size_t& Capacity(void* block) {
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader);
  }

  static void* Alloc(FT_Memory, long size) {
    if (size <= 0) return nullptr;
    const auto n = static_cast<std::size_t>(size);
    if (n >= kKeepMin) {
      void* unfit = nullptr;
      {
        std::lock_guard lock(mutex_);
        // The kept block serves when it is large enough and not wastefully
        // so; else it goes, never to be held beside a new one.
        if (spare_ && Capacity(spare_) >= n && Capacity(spare_) / 2 <= n) return std::exchange(spare_, nullptr);
        unfit = std::exchange(spare_, nullptr);
      }
      if (unfit) std::free(static_cast<char*>(unfit) - kHeader);
    }
    // A large block gets room to spare, so that the next glyph, a little
    // larger, fits it too.
    const std::size_t capacity = n >= kKeepMin && n <= kKeepMax ? n + n / 4 : n;
    char* raw = static_cast<char*>(std::malloc(capacity + kHeader));
    if (!raw) return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = capacity;
    return raw + kHeader;
  }

  static void Free(FT_Memory, void* block) {
    if (!block) return;
    const std::size_t capacity = Capacity(block);
    if (capacity >= kKeepMin && capacity <= kKeepMax) {
      std::lock_guard lock(mutex_);
      std::swap(block, spare_);
      if (!block) return;
    }
    std::free(static_cast<char*>(block) - kHeader);
  }

  static void* Realloc(FT_Memory memory, long curSize, long newSize, void* block) {
    if (!block) return Alloc(memory, newSize);
    if (newSize <= 0) {
      Free(memory, block);
      return nullptr;
    }
    if (Capacity(block) >= static_cast<std::size_t>(newSize)) return block;
    void* bigger = Alloc(memory, newSize);
    if (!bigger) return nullptr;  // the old block stays the caller's
    std::memcpy(bigger, block, static_cast<std::size_t>(std::min(curSize, newSize)));
    Free(memory, block);
    return bigger;
  }

  static inline std::mutex mutex_;
  static inline void* spare_ = nullptr;  // guarded by mutex_
};

}  // namespace

std::mutex& FreeTypeFaceLock() {
  static std::mutex lock;
  return lock;
}

FT_Library SharedFreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_New_Library(RecyclingMemory::Get(), &lib) != 0) return static_cast<FT_Library>(nullptr);
    FT_Add_Default_Modules(lib);
    FT_Set_Default_Properties(lib);
    return lib;
  }();
  return library;
}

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
  for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, which);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
          match.path == reinterpret_cast<const char*>(file) &&
          FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && index == match.index)
        return fonts->fonts[i];
    }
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

}  // namespace

FaceMatch MatchFace(std::string_view face) {
  // A font file the user opened comes before every installed font.
  if (auto added = AddedFace(face)) return *added;
  static std::mutex lock;
  static std::map<std::string, FaceMatch, std::less<>> matches;  // guarded by lock
  const std::lock_guard hold(lock);
  if (auto it = matches.find(face); it != matches.end()) return it->second;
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
  std::shared_ptr<FreeTypeInstance> instance;
};

std::int64_t PointFontCharHeight(std::int64_t tenths) {
  return RoundDiv(std::abs(tenths) * ScreenDpiY(), 720);
}

bool Font::CreatePointFont(int tenths, std::string_view face) {
  const std::int64_t height = PointFontCharHeight(tenths);
  LOGFONT lf;
  lf.lfHeight = -static_cast<std::int32_t>(std::min<std::int64_t>(height, kMaxCharHeight));
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.SetFaceName(face);
  return CreateFontIndirect(lf);
}

bool Font::CreateFontIndirect(const LOGFONT& lf) {
  impl_.reset();
  const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  const FaceMatch match = MatchFace(face);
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

  auto instance = Instances().Get(match, static_cast<int>(ppem));
  if (!instance) return false;
  auto impl = std::make_shared<Impl>();
  impl->lf = lf;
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

const FontInstance* Font::instance() const {
  return impl_ ? impl_->instance.get() : nullptr;
}

std::unique_ptr<OutlineGlyph> FontInstance::RenderOutline(char32_t) const { return nullptr; }

FontInstance::FontInstance() : id_([] {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}()) {}

int TextWidth(const FontInstance& font, std::string_view text) {
  std::int64_t width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 0;
    const char32_t c = cp932::Decode(text.data() + i, text.size() - i, &n);
    width += font.Advance(c);
    i += n;
  }
  return static_cast<int>(std::min<std::int64_t>(width, 0x3FFFFFFF));
}

}  // namespace plat

namespace plat {

void ForgetFontData(const std::string& path) {
  {
    ForgottenPaths& forgotten = Forgotten();
    const std::lock_guard hold(forgotten.lock);
    forgotten.paths.push_back(path);
    forgotten.count.store(forgotten.paths.size());
  }
  const std::lock_guard hold(FilesLock());
  Files().erase(path);
}

std::string ListedFamilyName(FcPattern* font) {
  // The Japanese name where the family has one, else its first name.
  FcChar8* chosen = nullptr;
  FcChar8* family = nullptr;
  FcChar8* lang = nullptr;
  for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
    if (!chosen) chosen = family;
    if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
      chosen = family;
      break;
    }
  }
  if (!chosen) return {};
  return CutFaceName(cp932::FromUtf8(reinterpret_cast<const char*>(chosen)));
}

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
