#include "platform/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/cp932.h"
#include "platform/font_internal.h"
#include "platform/freetype.h"

namespace plat {
namespace {

// Characters whose glyphs are loaded to see that the outlines are there.
constexpr int kGlyphsTried = 64;

struct Added {
  std::string path;
  std::vector<FontFileFace> faces;
};

std::mutex g_mutex;
std::vector<Added> g_added;  // in the order added; guarded by g_mutex

CheckedFontFile Fail(CheckedFontFile file, FontFileProblem problem, std::string detail = {}) {
  file.problem = problem;
  file.detail = std::move(detail);
  file.faces.clear();
  return file;
}

// The file's bytes; a problem when it cannot be had.
FontFileProblem ReadFile(const std::string& path, std::vector<unsigned char>& data, std::string& detail) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    detail = std::strerror(errno);
    return errno == ENOENT || errno == ENOTDIR ? FontFileProblem::kMissing : FontFileProblem::kUnreadable;
  }
  if (S_ISDIR(st.st_mode)) return FontFileProblem::kFolder;
  // A device or a pipe could be read for ever.
  if (!S_ISREG(st.st_mode)) return FontFileProblem::kNotAFile;
  if (st.st_size > kMaxFontFileBytes) return FontFileProblem::kTooLarge;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail = std::strerror(errno);
    return FontFileProblem::kUnreadable;
  }
  // Read to the end, which may have moved since stat: a byte more than
  // stat said, to see the end at once; past the limit, no further.
  data.assign(static_cast<std::size_t>(st.st_size) + 1, 0);
  std::size_t size = 0;
  for (;;) {
    if (size == data.size()) data.resize(std::min(size * 2, static_cast<std::size_t>(kMaxFontFileBytes) + 1));
    const ssize_t n = read(fd, data.data() + size, data.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      detail = std::strerror(errno);
      close(fd);
      return FontFileProblem::kUnreadable;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    if (size > static_cast<std::size_t>(kMaxFontFileBytes)) {
      close(fd);
      return FontFileProblem::kTooLarge;
    }
  }
  close(fd);
  data.resize(size);
  return size == 0 ? FontFileProblem::kEmpty : FontFileProblem::kNone;
}

// Whether the bytes start as a TrueType or OpenType file, a collection of
// them or a WOFF file does: one that FreeType cannot open is then cut short
// or damaged rather than something else.
bool StartsLikeAFont(const std::vector<unsigned char>& data) {
  if (data.size() < 4) return false;
  const std::string_view tag(reinterpret_cast<const char*>(data.data()), 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf" ||
         tag == "wOFF" || tag == "wOF2";
}

struct FaceCloser {
  FT_Face face = nullptr;
  ~FaceCloser() {
    if (!face) return;
    const std::lock_guard hold(FreeTypeFaceLock());
    FT_Done_Face(face);
  }
};

// A face of the shared library over the data, made under its lock.
FT_Error NewMemoryFace(FT_Library library, const std::vector<unsigned char>& data, FT_Long index,
                       FT_Face* face) {
  const std::lock_guard hold(FreeTypeFaceLock());
  return FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), index, face);
}

bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// Whether a face's outlines are there and load: a font cut short loses the
// table of its outlines (FreeType drops a table that passes the file's end)
// or glyphs within it.
bool OutlinesLoad(FT_Face face) {
  if (FT_IS_SFNT(face) && !(HasTable(face, TTAG_glyf) && HasTable(face, TTAG_loca)) &&
      !HasTable(face, TTAG_CFF) && !HasTable(face, TTAG_CFF2))
    return false;
  if (FT_Set_Pixel_Sizes(face, 0, 16) != 0) return false;
  FT_UInt index = 0;
  FT_ULong c = FT_Get_First_Char(face, &index);
  for (int n = 0; index != 0 && n < kGlyphsTried; ++n) {
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    c = FT_Get_Next_Char(face, c, &index);
  }
  return true;
}

// A face as fontconfig describes it: its names, weight and slant.
bool Describe(FT_Face face, const std::string& path, int index, FontFileFace& out) {
  FcPattern* pattern =
      FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(path.c_str()), static_cast<unsigned>(index), nullptr);
  if (!pattern) return false;
  out.index = index;
  FcChar8* family = nullptr;
  for (int k = 0; FcPatternGetString(pattern, FC_FAMILY, k, &family) == FcResultMatch; ++k)
    out.names.emplace_back(reinterpret_cast<const char*>(family));
  if (!out.names.empty()) out.family = out.names.front();
  out.listName = ListedFamilyName(pattern);
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &out.weight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &out.slant);
  FcPatternDestroy(pattern);
  return true;
}

// The face a name finds among a file's faces: upright before slanted, then
// the weight nearest to regular, then the first.
const FontFileFace* MostRegular(const std::vector<const FontFileFace*>& faces) {
  const FontFileFace* best = nullptr;
  auto distance = [](const FontFileFace& f) { return std::abs(f.weight - FC_WEIGHT_REGULAR); };
  for (const FontFileFace* f : faces) {
    if (!best || (f->slant == FC_SLANT_ROMAN) > (best->slant == FC_SLANT_ROMAN) ||
        ((f->slant == FC_SLANT_ROMAN) == (best->slant == FC_SLANT_ROMAN) && distance(*f) < distance(*best)))
      best = f;
  }
  return best;
}

}  // namespace

CheckedFontFile CheckFontFile(const std::string& path) {
  CheckedFontFile file;
  file.path = path;
  std::vector<unsigned char> data;
  std::string detail;
  if (const FontFileProblem p = ReadFile(path, data, detail); p != FontFileProblem::kNone)
    return Fail(std::move(file), p, std::move(detail));
  FT_Library library = SharedFreeTypeLibrary();
  if (!library || !FcInit()) return Fail(std::move(file), FontFileProblem::kNotAdded);
  long faces = 0;
  {
    FaceCloser probe;
    const FT_Error error = NewMemoryFace(library, data, -1, &probe.face);
    // A file too short for a format's header fails to read rather than
    // to be known: what it starts with tells the two apart.
    if (error != 0 || !probe.face)
      return Fail(std::move(file), StartsLikeAFont(data) ? FontFileProblem::kDamaged : FontFileProblem::kNotAFont);
    faces = probe.face->num_faces;
  }
  if (faces < 1) return Fail(std::move(file), FontFileProblem::kNotAFont);
  if (faces > kMaxFontFileFaces) return Fail(std::move(file), FontFileProblem::kDamaged);
  for (long i = 0; i < faces; ++i) {
    FaceCloser face;
    if (NewMemoryFace(library, data, i, &face.face) != 0 || !face.face)
      return Fail(std::move(file), FontFileProblem::kDamaged);
    if (!FT_IS_SCALABLE(face.face)) return Fail(std::move(file), FontFileProblem::kBitmapOnly);
    // A map for Unicode that maps at least one character.
    FT_UInt first = 0;
    if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) == 0) FT_Get_First_Char(face.face, &first);
    if (first == 0) return Fail(std::move(file), FontFileProblem::kNoCharacterMap);
    if (!OutlinesLoad(face.face)) return Fail(std::move(file), FontFileProblem::kDamaged);
    FontFileFace described;
    if (!Describe(face.face, path, static_cast<int>(i), described))
      return Fail(std::move(file), FontFileProblem::kNotAdded);
    if (described.family.empty() || described.listName.empty())
      return Fail(std::move(file), FontFileProblem::kNoFamilyName);
    file.faces.push_back(std::move(described));
  }
  return file;
}

bool AddFontFile(const CheckedFontFile& file) {
  if (!file.ok() || file.faces.empty()) return false;
  std::lock_guard lock(g_mutex);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.path.c_str()))) return false;
  // The file as it is now, not as an earlier opening of the path read it.
  ForgetFontData(file.path);
  std::erase_if(g_added, [&](const Added& a) { return a.path == file.path; });
  g_added.push_back(Added{file.path, file.faces});
  return true;
}

FontFileProblem AddFontFile(const std::string& path, CheckedFontFile* checked) {
  CheckedFontFile file = CheckFontFile(path);
  if (file.ok() && !AddFontFile(file)) file.problem = FontFileProblem::kNotAdded;
  const FontFileProblem problem = file.problem;
  if (checked) *checked = std::move(file);
  return problem;
}

std::string FontFileProblemText(const CheckedFontFile& file) {
  switch (file.problem) {
    case FontFileProblem::kNone:
      return "no problem";
    case FontFileProblem::kMissing:
      return "there is no such file";
    case FontFileProblem::kFolder:
      return "it is a folder, not a font file";
    case FontFileProblem::kNotAFile:
      return "it is not a regular file";
    case FontFileProblem::kUnreadable:
      return "it cannot be read" + (file.detail.empty() ? std::string() : ": " + file.detail);
    case FontFileProblem::kEmpty:
      return "the file is empty";
    case FontFileProblem::kTooLarge:
      return "the file is larger than " + std::to_string(kMaxFontFileBytes >> 20) + " MiB";
    case FontFileProblem::kNotAFont:
      return "it is not a font file";
    case FontFileProblem::kDamaged:
      return "the font is damaged or cut short";
    case FontFileProblem::kBitmapOnly:
      return "the font has bitmaps only, no outlines";
    case FontFileProblem::kNoCharacterMap:
      return "the font has no usable character map for Unicode";
    case FontFileProblem::kNoFamilyName:
      return "the font has no family name";
    case FontFileProblem::kNotAdded:
      return "fontconfig does not take the font";
  }
  return "unknown problem";
}

std::vector<std::string> AddedFontFamilies() {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const Added& a : g_added)
    for (const FontFileFace& f : a.faces)
      if (seen.insert(f.listName).second) names.push_back(f.listName);
  return names;
}

std::optional<FaceMatch> AddedFace(std::string_view face) {
  if (face.empty()) return std::nullopt;
  {
    // Most runs add no file: the name is not decoded for nothing.
    std::lock_guard lock(g_mutex);
    if (g_added.empty()) return std::nullopt;
  }
  // Compared in UTF-8: folding code page 932 bytes would fold second bytes.
  const std::string wanted = FoldName(cp932::ToUtf8(face));
  auto same = [&](std::string_view sjis) { return FoldName(cp932::ToUtf8(sjis)) == wanted; };
  std::lock_guard lock(g_mutex);
  for (auto a = g_added.rbegin(); a != g_added.rend(); ++a) {
    std::vector<const FontFileFace*> named;
    for (const FontFileFace& f : a->faces) {
      bool found = same(f.listName);
      for (const std::string& name : f.names) {
        if (found) break;
        // The name as the code page holds it, whole or cut as a face name
        // is: at a character, or at the last byte a LOGFONT keeps.
        const std::string sjis = cp932::FromUtf8(name);
        found = FoldName(name) == wanted || same(sjis) || same(CutFaceName(sjis)) ||
                same(std::string_view(sjis).substr(0, LF_FACESIZE - 1));
      }
      if (found) named.push_back(&f);
    }
    if (const FontFileFace* f = MostRegular(named))
      return FaceMatch{a->path, f->index, f->family, true};
  }
  return std::nullopt;
}

bool ReadFontFileBytes(const std::string& path, std::vector<unsigned char>& data) {
  std::string detail;
  return ReadFile(path, data, detail) == FontFileProblem::kNone;
}

bool IsAddedFontFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  return std::any_of(g_added.begin(), g_added.end(), [&](const Added& a) { return a.path == path; });
}

void ForgetFontFiles() {
  std::lock_guard lock(g_mutex);
  for (const Added& a : g_added) ForgetFontData(a.path);
  g_added.clear();
  FcConfigAppFontClear(nullptr);
}

}  // namespace plat
