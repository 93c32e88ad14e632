#include "platform/font_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_MULTIPLE_MASTERS_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <mutex>
#include <set>

#include "platform/cp932.h"
#include "platform/face_name.h"
#include "platform/font_bytes.h"
#include "platform/freetype.h"
#include "platform/utf8.h"

namespace plat {
namespace {

// Characters whose glyphs are loaded to see that the outlines are there.
constexpr int kGlyphsTried = 64;

struct Added {
  std::string path;
  std::vector<FontFileFace> faces;
};

// The files added. Its lock is taken after MatchFace's (which asks
// AddedFace) and before the font bytes' (adding and forgetting a file tell
// font_bytes how to read it); nothing here calls up into font.cpp.
struct Registry {
  std::mutex lock;
  std::vector<Added> added;  // guarded by lock: in the order added
  std::atomic<std::uint64_t> generation{0};  // changed (under lock) with every file added or forgotten
};

Registry& Files() {
  static Registry registry;
  return registry;
}

CheckedFontFile Fail(CheckedFontFile file, FontFileProblem problem, std::string detail = {}) {
  file.problem = problem;
  file.detail = std::move(detail);
  file.faces.clear();
  return file;
}

// The file's bytes; a problem when it cannot be had.
FontFileProblem ReadFile(const std::string& path, std::vector<unsigned char>& data, std::string& detail) {
  switch (ReadFontFile(path, data, detail)) {
    case FontReadProblem::kNone:
      return FontFileProblem::kNone;
    case FontReadProblem::kMissing:
      return FontFileProblem::kMissing;
    case FontReadProblem::kFolder:
      return FontFileProblem::kFolder;
    case FontReadProblem::kNotAFile:
      return FontFileProblem::kNotAFile;
    case FontReadProblem::kUnreadable:
      return FontFileProblem::kUnreadable;
    case FontReadProblem::kEmpty:
      return FontFileProblem::kEmpty;
    case FontReadProblem::kTooLarge:
      return FontFileProblem::kTooLarge;
  }
  return FontFileProblem::kUnreadable;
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

// Whether the variation tables the directories of a TrueType or OpenType
// file (or of each face of a collection) list lie within its bytes: a
// variable font cut short (an editor's export half written) lists them
// past its end, and FreeType leaves them out without a word, so that the
// rest opens as a static font. (Other tables past the end are let pass, as
// FreeType lets them: fonts that draw have them; a cut that takes the
// outlines is found where they are loaded.) WOFF files are not looked
// into: they do not decompress when cut.
bool VariationsWithinFile(const std::vector<unsigned char>& data) {
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  };
  auto directoryWithin = [&](std::uint64_t at) {
    if (at + 12 > data.size()) return false;
    const std::uint64_t tables = std::uint64_t{data[at + 4]} << 8 | data[at + 5];
    if (at + 12 + 16 * tables > data.size()) return false;
    for (std::uint64_t i = 0; i < tables; ++i) {
      const std::size_t record = static_cast<std::size_t>(at + 12 + 16 * i);
      const std::string_view name(reinterpret_cast<const char*>(&data[record]), 4);
      const bool variation = name == "fvar" || name == "gvar" || name == "avar" || name == "cvar" ||
                             name == "HVAR" || name == "VVAR" || name == "MVAR" || name == "CFF2";
      if (variation && std::uint64_t{u32(record + 8)} + u32(record + 12) > data.size()) return false;
    }
    return true;
  };
  if (data.size() < 12) return true;  // too short for any: FreeType says what it is
  const std::string_view tag(reinterpret_cast<const char*>(data.data()), 4);
  if (tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true") return directoryWithin(0);
  if (tag != "ttcf") return true;  // WOFF, or another format, told apart elsewhere
  const std::uint64_t faces = u32(8);
  if (12 + 4 * faces > data.size()) return false;
  for (std::uint64_t i = 0; i < faces; ++i)
    if (!directoryWithin(u32(static_cast<std::size_t>(12 + 4 * i)))) return false;
  return true;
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

// Whether FreeType counts fewer glyphs than the face's maxp table says: it
// counts only those that a loca table too short for them locates.
bool LocationsCut(FT_Face face) {
  if (!FT_IS_SFNT(face) || !HasTable(face, TTAG_glyf)) return false;
  const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
  return maxp && maxp->numGlyphs > face->num_glyphs;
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

// A face's names, weight and slant, read by FreeType from the face's own
// tables, as fontconfig describes an installed font: no fontconfig call
// reads a file the user opened (its query copied overlapping strings on a
// damaged collection).

// A name record's text in UTF-8 and whether it is in Japanese; nothing for
// an encoding not read or a name of blanks only.
struct NameText {
  std::string utf8;
  bool japanese = false;
};

// The character set of a name record's encoding, for iconv; UTF-16 and
// code page 932 are decoded here.
enum class NameCode { kNone, kUtf16, kCp932, kIconv };
struct NameEncoding {
  FT_UShort platform;
  int encoding;  // -1: every encoding of the platform
  NameCode code;
  const char* charset;  // for kIconv
};
constexpr NameEncoding kNameEncodings[] = {
    {TT_PLATFORM_APPLE_UNICODE, -1, NameCode::kUtf16, nullptr},
    {TT_PLATFORM_MACINTOSH, TT_MAC_ID_ROMAN, NameCode::kIconv, "MACINTOSH"},
    {TT_PLATFORM_MACINTOSH, TT_MAC_ID_JAPANESE, NameCode::kCp932, nullptr},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_SYMBOL_CS, NameCode::kUtf16, nullptr},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_UNICODE_CS, NameCode::kUtf16, nullptr},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_SJIS, NameCode::kCp932, nullptr},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_PRC, NameCode::kIconv, "GB2312"},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_BIG_5, NameCode::kIconv, "BIG5"},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_WANSUNG, NameCode::kIconv, "EUC-KR"},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_JOHAB, NameCode::kIconv, "JOHAB"},
    {TT_PLATFORM_MICROSOFT, TT_MS_ID_UCS_4, NameCode::kUtf16, nullptr},
    {TT_PLATFORM_ISO, TT_ISO_ID_7BIT_ASCII, NameCode::kIconv, "ISO-8859-1"},
    {TT_PLATFORM_ISO, TT_ISO_ID_10646, NameCode::kUtf16, nullptr},
    {TT_PLATFORM_ISO, TT_ISO_ID_8859_1, NameCode::kIconv, "ISO-8859-1"},
};

// Whether more than a third of the bytes have their high bit set: a name
// marked Mac Roman that is code page 932.
bool LooksLikeCp932(const FT_SfntName& name) {
  std::size_t high = 0;
  for (FT_UInt i = 0; i < name.string_len; ++i) high += (name.string[i] & 0x80) != 0;
  return high * 2 > name.string_len - high;
}

// UTF-16 big-endian to UTF-8; nothing when a surrogate is unpaired or a
// byte is left over.
std::optional<std::string> FromUtf16(const FT_Byte* bytes, FT_UInt length) {
  if (length % 2) return std::nullopt;
  std::string out;
  for (FT_UInt i = 0; i < length; i += 2) {
    char32_t c = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 3 >= length) return std::nullopt;
      const char32_t low = static_cast<char32_t>(bytes[i + 2] << 8 | bytes[i + 3]);
      if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c < 0xE000) {
      return std::nullopt;
    }
    utf8::Append(out, c);
  }
  return out;
}

std::optional<std::string> FromCharset(const FT_Byte* bytes, FT_UInt length, const char* charset) {
  const iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(static_cast<std::size_t>(length) * 4 + 4, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  std::size_t inLeft = length, outLeft = out.size();
  char* to = out.data();
  const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::optional<NameText> ReadName(const FT_SfntName& name) {
  const NameEncoding* encoding = nullptr;
  for (const NameEncoding& e : kNameEncodings)
    if (e.platform == name.platform_id && (e.encoding == -1 || e.encoding == name.encoding_id)) {
      encoding = &e;
      break;
    }
  if (!encoding) return std::nullopt;
  NameCode code = encoding->code;
  const char* charset = encoding->charset;
  NameText text;
  text.japanese = (name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == TT_MS_LANGID_JAPANESE_JAPAN) ||
                  (name.platform_id == TT_PLATFORM_MACINTOSH && name.language_id == TT_MAC_LANGID_JAPANESE);
  if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
    // Mac Roman names are often another encoding in disguise: code page
    // 932 where most bytes are high ones, a Windows language's code page
    // where the language is a Windows one.
    if (LooksLikeCp932(name)) text.japanese = true;
    if (name.language_id == TT_MAC_LANGID_ENGLISH && LooksLikeCp932(name)) {
      code = NameCode::kCp932;
    } else if (name.language_id == TT_MAC_LANGID_JAPANESE) {
      code = NameCode::kCp932;
    } else if (name.language_id >= 0x100) {
      if (name.language_id == TT_MS_LANGID_JAPANESE_JAPAN) {
        code = NameCode::kCp932;
      } else if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) {
        charset = "ISO-8859-1";
      } else {
        return std::nullopt;
      }
    }
  }
  std::optional<std::string> utf8;
  const std::string_view raw(reinterpret_cast<const char*>(name.string), name.string_len);
  switch (code) {
    case NameCode::kUtf16:
      utf8 = FromUtf16(name.string, name.string_len);
      break;
    case NameCode::kCp932:
      utf8 = cp932::ToUtf8(raw);
      break;
    case NameCode::kIconv:
      // A name the character set does not read may be UTF-16 after all.
      utf8 = FromCharset(name.string, name.string_len, charset);
      if (!utf8) utf8 = FromUtf16(name.string, name.string_len);
      break;
    case NameCode::kNone:
      break;
  }
  if (!utf8) return std::nullopt;
  // Without the blanks round it (and line ends after it); a name of blanks
  // is none.
  const std::size_t first = utf8->find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = utf8->find_last_not_of(" \r\n");
  text.utf8 = utf8->substr(first, last + 1 - first);
  if (FoldName(text.utf8).empty()) return std::nullopt;
  return text;
}

// A name record and its place in the face's table.
struct NameRecord {
  FT_SfntName name;
  FT_UInt index;
};

// The face's name records within a platform by encoding, English first,
// then by language and place in the table.
std::vector<NameRecord> SortedNames(FT_Face face) {
  using Record = NameRecord;
  std::vector<Record> records;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) == 0) records.push_back(Record{name, i});
  }
  auto english = [](const FT_SfntName& n) {
    return (n.platform_id == TT_PLATFORM_MACINTOSH && n.language_id == TT_MAC_LANGID_ENGLISH) ||
           (n.platform_id == TT_PLATFORM_MICROSOFT && n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES);
  };
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    if (a.name.encoding_id != b.name.encoding_id) return a.name.encoding_id < b.name.encoding_id;
    if (a.name.language_id != b.name.language_id) {
      if (english(a.name)) return true;
      if (english(b.name)) return false;
      return a.name.language_id < b.name.language_id;
    }
    return a.index < b.index;
  });
  return records;
}

// FaceNames of the records SortedNames gives.
std::vector<NameText> NamesOf(const std::vector<NameRecord>& records, const std::vector<FT_UShort>& kinds) {
  using Record = NameRecord;
  std::vector<NameText> names;
  for (const int platform :
       {TT_PLATFORM_MICROSOFT, TT_PLATFORM_APPLE_UNICODE, TT_PLATFORM_MACINTOSH, TT_PLATFORM_ISO})
    for (const FT_UShort kind : kinds)
      for (const Record& r : records) {
        if (r.name.platform_id != platform || r.name.name_id != kind) continue;
        std::optional<NameText> text = ReadName(r.name);
        if (!text) continue;
        const std::string folded = FoldName(text->utf8);
        if (std::any_of(names.begin(), names.end(), [&](const NameText& n) { return FoldName(n.utf8) == folded; }))
          continue;
        names.push_back(std::move(*text));
      }
  return names;
}

// The face's names of the given kinds in the order fontconfig lists them:
// Windows names first, then Unicode, Macintosh and ISO ones; within a
// platform by the order of the kinds, then by encoding, English first,
// then by language and place in the table. Each name once, as fontconfig
// compares names.
std::vector<NameText> FaceNames(FT_Face face, const std::vector<FT_UShort>& kinds) {
  return NamesOf(SortedNames(face), kinds);
}

// Whether `text` holds `word` when blanks and ASCII case are left out; a
// word marked `whole` only as a word of its own.
bool HoldsWord(const std::string& text, std::string_view word, bool whole) {
  const std::string folded = FoldName(text);
  if (!whole) return folded.find(word) != std::string::npos;
  std::string lower;
  for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
    if ((at == 0 || !letter(lower[at - 1])) && (at + word.size() == lower.size() || !letter(lower[at + word.size()])))
      return true;
  return false;
}

// fontconfig's weight for an OpenType weight class: the points of its scale,
// straight lines between them.
double WeightOfClass(double weightClass) {
  static constexpr std::pair<double, double> kScale[] = {
      {0, FC_WEIGHT_THIN},       {100, FC_WEIGHT_THIN},     {200, FC_WEIGHT_EXTRALIGHT}, {300, FC_WEIGHT_LIGHT},
      {350, FC_WEIGHT_DEMILIGHT}, {380, FC_WEIGHT_BOOK},    {400, FC_WEIGHT_REGULAR},    {500, FC_WEIGHT_MEDIUM},
      {600, FC_WEIGHT_DEMIBOLD}, {700, FC_WEIGHT_BOLD},     {800, FC_WEIGHT_EXTRABOLD},  {900, FC_WEIGHT_BLACK},
      {1000, FC_WEIGHT_EXTRABLACK}};
  weightClass = std::min(weightClass, std::end(kScale)[-1].first);
  std::size_t i = 1;
  while (weightClass > kScale[i].first) ++i;
  if (weightClass == kScale[i].first) return kScale[i].second;
  const auto [x0, y0] = kScale[i - 1];
  const auto [x1, y1] = kScale[i];
  return y0 + (weightClass - x0) * (y1 - y0) / (x1 - x0);
}

// The weight a style name says (fontconfig's words, the first that the
// name holds); -1 for none.
int WeightOfStyle(const std::string& style) {
  struct Word {
    const char* word;
    int weight;
    bool whole;
  };
  static constexpr Word kWords[] = {
      {"thin", FC_WEIGHT_THIN, false},           {"extralight", FC_WEIGHT_EXTRALIGHT, false},
      {"ultralight", FC_WEIGHT_ULTRALIGHT, false}, {"demilight", FC_WEIGHT_DEMILIGHT, false},
      {"semilight", FC_WEIGHT_SEMILIGHT, false},   {"light", FC_WEIGHT_LIGHT, false},
      {"book", FC_WEIGHT_BOOK, false},             {"regular", FC_WEIGHT_REGULAR, false},
      {"normal", FC_WEIGHT_NORMAL, false},         {"medium", FC_WEIGHT_MEDIUM, false},
      {"demibold", FC_WEIGHT_DEMIBOLD, false},     {"demi", FC_WEIGHT_DEMIBOLD, false},
      {"semibold", FC_WEIGHT_SEMIBOLD, false},     {"extrabold", FC_WEIGHT_EXTRABOLD, false},
      {"superbold", FC_WEIGHT_EXTRABOLD, false},   {"ultrabold", FC_WEIGHT_ULTRABOLD, false},
      {"bold", FC_WEIGHT_BOLD, false},             {"ultrablack", FC_WEIGHT_ULTRABLACK, false},
      {"superblack", FC_WEIGHT_EXTRABLACK, false}, {"extrablack", FC_WEIGHT_EXTRABLACK, false},
      {"ultra", FC_WEIGHT_ULTRABOLD, true},        {"black", FC_WEIGHT_BLACK, false},
      {"heavy", FC_WEIGHT_HEAVY, false},
  };
  for (const Word& w : kWords)
    if (HoldsWord(style, w.word, w.whole)) return w.weight;
  return -1;
}

// The slant a style name says; -1 for none.
int SlantOfStyle(const std::string& style) {
  if (HoldsWord(style, "italic", false) || HoldsWord(style, "kursiv", false)) return FC_SLANT_ITALIC;
  if (HoldsWord(style, "oblique", false)) return FC_SLANT_OBLIQUE;
  return -1;
}

// The first of the names that is not in Japanese, else the first; empty
// for none.
std::string EnglishName(const std::vector<NameText>& names) {
  const auto english = std::find_if(names.begin(), names.end(), [](const NameText& n) { return !n.japanese; });
  return english != names.end() ? english->utf8 : names.empty() ? std::string() : names.front().utf8;
}

constexpr FT_ULong Tag(const char (&text)[5]) {
  return FT_ULong(static_cast<unsigned char>(text[0])) << 24 | FT_ULong(static_cast<unsigned char>(text[1])) << 16 |
         FT_ULong(static_cast<unsigned char>(text[2])) << 8 | FT_ULong(static_cast<unsigned char>(text[3]));
}

// A variable face's axes and named instances: each instance by its name
// (from the name table, "Instance N" without one), its weight and slant
// from its weight, slant and italic axes where it has them, else from its
// name.
void DescribeInstances(FT_Face face, FontFileFace& out) {
  if (!FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0 || !mm) return;
  out.axisCount = static_cast<int>(mm->num_axis);
  out.instanceCount = static_cast<int>(mm->num_namedstyles);
  const int listed = std::min(out.instanceCount, kMaxListedStyles);
  const std::vector<NameRecord> records = SortedNames(face);
  for (int k = 0; k < listed; ++k) {
    const FT_Var_Named_Style& named = mm->namedstyle[k];
    FontFileFace::Instance instance;
    instance.number = k + 1;
    instance.style = EnglishName(NamesOf(records, {static_cast<FT_UShort>(named.strid)}));
    if (instance.style.empty()) instance.style = "Instance " + std::to_string(k + 1);
    double weight = -1;
    int slant = -1;
    for (FT_UInt a = 0; a < mm->num_axis; ++a) {
      // Its low 32 bits: FreeType 2.12 gives negative values unsigned.
      const auto fixed = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(named.coords[a]) & 0xFFFFFFFFu));
      const double value = fixed / 65536.0;
      if (mm->axis[a].tag == Tag("wght")) weight = WeightOfClass(std::max(value, 0.0));
      if (mm->axis[a].tag == Tag("slnt")) slant = value != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
      if (mm->axis[a].tag == Tag("ital") && slant < 0) slant = value >= 0.5 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
    }
    if (weight < 0) weight = WeightOfStyle(instance.style);
    if (slant < 0) slant = SlantOfStyle(instance.style);
    instance.weight = weight < 0 ? out.weight : static_cast<int>(weight);
    instance.slant = slant < 0 ? FC_SLANT_ROMAN : slant;
    out.instances.push_back(std::move(instance));
  }
  FT_Done_MM_Var(SharedFreeTypeLibrary(), mm);
}

bool Describe(FT_Face face, const std::string& path, int index, FontFileFace& out) {
  out.index = index;
  std::vector<NameText> families =
      FaceNames(face, {TT_NAME_ID_WWS_FAMILY, TT_NAME_ID_TYPOGRAPHIC_FAMILY, TT_NAME_ID_FONT_FAMILY});
  if (families.empty() && face->family_name && !FoldName(face->family_name).empty())
    families.push_back(NameText{face->family_name, false});
  if (families.empty()) {
    // Named after the file, without its folder and extension.
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    if (!name.empty()) families.push_back(NameText{name, false});
  }
  for (const NameText& f : families) out.names.push_back(f.utf8);
  if (!out.names.empty()) out.family = out.names.front();
  // As the font list shows a family: its Japanese name where it has one.
  const auto listed = std::find_if(families.begin(), families.end(), [](const NameText& f) { return f.japanese; });
  if (!families.empty())
    out.listName = CutFaceName(cp932::FromUtf8((listed != families.end() ? *listed : families.front()).utf8));

  std::vector<NameText> styles =
      FaceNames(face, {TT_NAME_ID_WWS_SUBFAMILY, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY, TT_NAME_ID_FONT_SUBFAMILY});
  if (styles.empty())
    styles.push_back(NameText{face->style_name && !FoldName(face->style_name).empty() ? face->style_name : "Regular"});
  double weight = -1;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) weight = WeightOfClass(os2->usWeightClass);
  int slant = -1;
  for (const NameText& style : styles) {
    if (weight < 0) weight = WeightOfStyle(style.utf8);
    if (slant < 0) slant = SlantOfStyle(style.utf8);
  }
  if (slant < 0) slant = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
  if (weight < 0) weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM;
  out.weight = static_cast<int>(weight);
  out.slant = slant;
  out.style = EnglishName(styles);
  DescribeInstances(face, out);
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
  if (!library) return Fail(std::move(file), FontFileProblem::kNotAdded);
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
  if (faces > kMaxFontFileFaces) return Fail(std::move(file), FontFileProblem::kTooManyFaces);
  if (!VariationsWithinFile(data)) return Fail(std::move(file), FontFileProblem::kDamaged);
  for (long i = 0; i < faces; ++i) {
    FaceCloser face;
    if (NewMemoryFace(library, data, i, &face.face) != 0 || !face.face)
      return Fail(std::move(file), FontFileProblem::kDamaged);
    if (!FT_IS_SCALABLE(face.face)) return Fail(std::move(file), FontFileProblem::kBitmapOnly);
    // TrueType and OpenType, in a collection or WOFF, only: FreeType reads
    // PostScript fonts too (Type 1, CID, bare CFF), which carry neither the
    // metrics tables satin lays text out with nor the tests and fuzzing that
    // the formats taken have.
    if (!FT_IS_SFNT(face.face)) {
      const char* format = FT_Get_Font_Format(face.face);
      return Fail(std::move(file), FontFileProblem::kFormatNotTaken, format ? format : "");
    }
    // A map for Unicode that maps at least one character. FreeType counts
    // only the glyphs that the glyph locations hold: a loca table too short
    // for its glyphs leaves them unmapped, and their outlines unloaded.
    const bool locationsCut = LocationsCut(face.face);
    FT_UInt first = 0;
    if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) == 0) FT_Get_First_Char(face.face, &first);
    if (first == 0)
      return locationsCut ? Fail(std::move(file), FontFileProblem::kTableTooShort, "loca")
                          : Fail(std::move(file), FontFileProblem::kNoCharacterMap);
    if (!OutlinesLoad(face.face))
      return locationsCut ? Fail(std::move(file), FontFileProblem::kTableTooShort, "loca")
                          : Fail(std::move(file), FontFileProblem::kDamaged);
    FontFileFace described;
    if (!Describe(face.face, path, static_cast<int>(i), described))
      return Fail(std::move(file), FontFileProblem::kNotAdded);
    if (described.family.empty() || described.listName.empty())
      return Fail(std::move(file), FontFileProblem::kNoFamilyName);
    file.faces.push_back(std::move(described));
  }
  file.bytes = MakeFontBytes(std::move(data));
  return file;
}

bool AddFontFile(const CheckedFontFile& file) {
  if (!file.ok() || file.faces.empty()) return false;
  Registry& files = Files();
  const std::lock_guard hold(files.lock);
  // Drawn from the bytes checked from now on, not from an earlier opening
  // of the path, nor from whatever the file holds later.
  if (file.bytes) {
    KeepFontBytes(file.path, file.bytes);
  } else {
    ReadFontBytesWhole(file.path);
  }
  std::erase_if(files.added, [&](const Added& a) { return a.path == file.path; });
  files.added.push_back(Added{file.path, file.faces});
  files.generation.fetch_add(1);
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
      return "FreeType, which reads the fonts, cannot be started";
    case FontFileProblem::kTooManyFaces:
      return "the collection holds more than " + std::to_string(kMaxFontFileFaces) + " faces";
    case FontFileProblem::kTableTooShort:
      return "the font is damaged: its " + file.detail + " table is too short for its glyphs";
    case FontFileProblem::kFormatNotTaken:
      return "it is a " + (file.detail.empty() ? std::string("PostScript") : file.detail) +
             " font; only TrueType, OpenType and WOFF fonts are taken";
  }
  return "unknown problem";
}

std::vector<std::string> AddedFontFamilies() {
  Registry& files = Files();
  const std::lock_guard hold(files.lock);
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const Added& a : files.added)
    for (const FontFileFace& f : a.faces)
      if (seen.insert(f.listName).second) names.push_back(f.listName);
  return names;
}

namespace {

// An added face and the file it is in.
struct NamedFace {
  const Added* file;
  const FontFileFace* face;
};

// The added faces a face name names, each style once: from the file added
// last to the first, a face whose style a later file has is left out.
// Under the registry's lock.
std::vector<NamedFace> NamedFaces(const Registry& files, std::string_view face) {
  std::vector<NamedFace> named;
  if (face.empty()) return named;
  // Compared in UTF-8: folding code page 932 bytes would fold second bytes.
  const std::string wanted = FoldName(cp932::ToUtf8(face));
  auto same = [&](std::string_view sjis) { return FoldName(cp932::ToUtf8(sjis)) == wanted; };
  std::set<std::string> styles;
  for (auto a = files.added.rbegin(); a != files.added.rend(); ++a) {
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
      if (found && styles.insert(FoldName(f.style)).second) named.push_back(NamedFace{&*a, &f});
    }
  }
  return named;
}

}  // namespace

std::optional<FaceMatch> AddedFace(std::string_view face) {
  if (face.empty()) return std::nullopt;
  Registry& files = Files();
  // Most runs add no file: the name is not decoded for nothing.
  if (files.generation.load() == 0) return std::nullopt;
  const std::lock_guard hold(files.lock);
  const std::vector<NamedFace> named = NamedFaces(files, face);
  std::vector<const FontFileFace*> faces;
  for (const NamedFace& n : named) faces.push_back(n.face);
  const FontFileFace* f = MostRegular(faces);
  if (!f) return std::nullopt;
  const auto owner = std::find_if(named.begin(), named.end(), [&](const NamedFace& n) { return n.face == f; });
  return FaceMatch{owner->file->path, f->index, f->family, true, {}};
}

std::vector<FaceStyleEntry> AddedFamilyStyles(std::string_view face, int* total) {
  if (total) *total = 0;
  Registry& files = Files();
  if (face.empty() || files.generation.load() == 0) return {};
  const std::lock_guard hold(files.lock);
  std::vector<NamedFace> named = NamedFaces(files, face);
  std::reverse(named.begin(), named.end());
  std::vector<FaceStyleEntry> styles;
  std::set<std::string> seen;
  int count = 0;
  auto add = [&](const FontFileFace& f, const std::string& path, const std::string& style, int index, int weight,
                 int slant) {
    if (!seen.insert(FoldName(style)).second) return;
    ++count;
    if (static_cast<int>(styles.size()) < kMaxListedStyles)
      styles.push_back(FaceStyleEntry{style, FaceMatch{path, index, f.family, true, {}}, weight, slant});
  };
  for (const NamedFace& n : named) {
    const FontFileFace& f = *n.face;
    if (f.instanceCount == 0) {
      add(f, n.file->path, f.style, f.index, f.weight, f.slant);
      continue;
    }
    for (const FontFileFace::Instance& i : f.instances)
      add(f, n.file->path, i.style, f.index | (i.number << 16), i.weight, i.slant);
    // The instances beyond those described are counted.
    count += f.instanceCount - static_cast<int>(f.instances.size());
  }
  if (total) *total = count;
  return styles;
}

std::uint64_t AddedFontsGeneration() { return Files().generation.load(); }

int StyleNameWeight(const std::string& style) { return WeightOfStyle(style); }

int StyleNameSlant(const std::string& style) { return SlantOfStyle(style); }

void ForgetFontFiles() {
  Registry& files = Files();
  const std::lock_guard hold(files.lock);
  for (const Added& a : files.added) ForgetFontBytes(a.path);
  if (!files.added.empty()) files.generation.fetch_add(1);
  files.added.clear();
}

}  // namespace plat
