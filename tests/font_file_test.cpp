// Font files opened by the user: checked, added, and found by family name.
#include "platform/font_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "platform/face_name.h"
#include "platform/font.h"
#include "platform/utf8.h"
#include "tests/font_files.h"

namespace {

namespace fs = std::filesystem;
using fontfiles::Bytes;

class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("satin-font-file-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    sans_ = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
    serif_ = fontfiles::Read(fontfiles::InstalledFile("DejaVu Serif"));
    if (sans_.empty() || serif_.empty()) GTEST_SKIP() << "DejaVu Sans and Serif are not installed";
  }
  void TearDown() override {
    plat::ForgetFontFiles();
    fs::remove_all(dir_);
  }
  // A file of the test's own folder holding `bytes`.
  std::string Put(const char* name, const Bytes& bytes) const {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(fontfiles::Write(path, bytes));
    return path;
  }
  // DejaVu Sans and Serif as "Sateen Sans" and "Sateen Serif": families no
  // installed font carries.
  Bytes SateenSans() const { return fontfiles::Renamed(sans_, "DejaVu", "Sateen"); }
  Bytes SateenSerif() const { return fontfiles::Renamed(serif_, "DejaVu", "Sateen"); }
  // The first `size` bytes.
  static Bytes Cut(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)); }

  fs::path dir_;
  Bytes sans_, serif_;
};

TEST_F(FontFile, BadFilesAreRefusedWithTheirReasonAndNothingIsAdded) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // the path to open
    plat::FontFileProblem problem;
    const char* says = "";  // in the reason's text, when given
  } cases[] = {
      {"missing", [&] { return (dir_ / "none.ttf").string(); }, plat::FontFileProblem::kMissing},
      {"below a file", [&] { return Put("plain.ttf", SateenSans()) + "/x.ttf"; }, plat::FontFileProblem::kMissing},
      {"folder", [&] { return dir_.string(); }, plat::FontFileProblem::kFolder},
      {"device", [] { return std::string("/dev/zero"); }, plat::FontFileProblem::kNotAFile},
      {"pipe",
       [&] {
         const std::string path = (dir_ / "pipe.ttf").string();
         mkfifo(path.c_str(), 0600);
         return path;
       },
       plat::FontFileProblem::kNotAFile},
      {"empty", [&] { return Put("empty.ttf", {}); }, plat::FontFileProblem::kEmpty},
      {"text", [&] { return Put("text.ttf", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'}); },
       plat::FontFileProblem::kNotAFont},
      {"cut in its header", [&] { return Put("cut12.ttf", Cut(SateenSans(), 12)); }, plat::FontFileProblem::kDamaged},
      {"cut after its table directory", [&] { return Put("cut1k.ttf", Cut(SateenSans(), 1024)); },
       plat::FontFileProblem::kDamaged},
      {"cut in half", [&] { return Put("half.ttf", Cut(SateenSans(), sans_.size() / 2)); },
       plat::FontFileProblem::kDamaged},
      // Cut in its variations (an export half written): the rest would
      // open as a static font.
      {"a variable font cut in its glyph variations",
       [&] { return Put("cutvar.ttf", Cut(fontfiles::Read(SATIN_TEST_DATA "/inter-variable-subset.ttf"), 12000)); },
       plat::FontFileProblem::kDamaged},
      // Without its glyph names too: FreeType would make a map of them.
      {"without a character map",
       [&] { return Put("nocmap.ttf", fontfiles::WithoutTable(fontfiles::WithoutTable(SateenSans(), "cmap"), "post")); },
       plat::FontFileProblem::kNoCharacterMap},
      {"a collection with a face cut off",
       [&] {
         const Bytes both = fontfiles::Collection({SateenSans(), SateenSerif()});
         return Put("cut.ttc", Cut(both, both.size() - serif_.size() + 256));
       },
       plat::FontFileProblem::kDamaged},
      // Found by the font-file fuzzer (tests/data/font_file_crash.ttf): its
      // second face does not open. Checking it once went through
      // fontconfig's query of the first, which copied overlapping strings
      // (AddressSanitizer: memcpy-param-overlap).
      {"the collection fontconfig's query overlapped a copy on",
       [] { return std::string(SATIN_TEST_DATA "/font_file_crash.ttf"); }, plat::FontFileProblem::kDamaged},
      // Refused as damaged while the limit on faces had no reason of its own.
      {"a collection of 400 faces", [&] { return Put("many.ttc", fontfiles::SameFaceCollection(SateenSans(), 400)); },
       plat::FontFileProblem::kTooManyFaces, "more than 256 faces"},
      // Refused for having no character map: FreeType maps no character to
      // a glyph that the locations do not hold.
      {"a loca table too short for its glyphs",
       [&] { return Put("shortloca.ttf", fontfiles::WithLocaTooShort(SateenSans())); },
       plat::FontFileProblem::kTableTooShort, "loca table is too short"},
      // Fonts FreeType reads but satin does not take: they were drawn.
      {"a Type 1 font", [&] { return Put("type1.pfa", fontfiles::Type1Font()); }, plat::FontFileProblem::kFormatNotTaken,
       "a Type 1 font"},
      {"a bare CFF font",
       [&] {
         return Put("bare.cff", fontfiles::BareCff(fontfiles::Read(SATIN_TEST_DATA "/../fuzz/corpus/font_file/cff-Ag.otf")));
       },
       plat::FontFileProblem::kFormatNotTaken, "a CFF font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    plat::CheckedFontFile file;
    EXPECT_EQ(plat::AddFontFile(path, &file), c.problem) << plat::FontFileProblemText(file);
    EXPECT_TRUE(file.faces.empty());
    EXPECT_FALSE(plat::FontFileProblemText(file).empty());
    EXPECT_NE(plat::FontFileProblemText(file).find(c.says), std::string::npos) << plat::FontFileProblemText(file);
    EXPECT_TRUE(plat::AddedFontFamilies().empty());
    EXPECT_FALSE(plat::MatchFace("Sateen Sans").installed);
  }
}

TEST_F(FontFile, UnreadableFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file (satin-render's test runs this as another user)";
  const std::string path = Put("locked.ttf", SateenSans());
  fs::permissions(path, fs::perms::none);
  plat::CheckedFontFile file;
  EXPECT_EQ(plat::AddFontFile(path, &file), plat::FontFileProblem::kUnreadable);
  EXPECT_NE(plat::FontFileProblemText(file).find("Permission denied"), std::string::npos);
}

TEST_F(FontFile, FacesAreFoundByTheirFamilyNames) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::string> families;  // of the faces, in order
  } cases[] = {
      {"sans.ttf", SateenSans(), {"Sateen Sans"}},
      {"both.ttc", fontfiles::Collection({SateenSans(), SateenSerif()}), {"Sateen Sans", "Sateen Serif"}},
      {"sans.woff", fontfiles::Woff(SateenSans()), {"Sateen Sans"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put(c.name, c.bytes);
    plat::CheckedFontFile file;
    ASSERT_EQ(plat::AddFontFile(path, &file), plat::FontFileProblem::kNone) << plat::FontFileProblemText(file);
    ASSERT_EQ(file.faces.size(), c.families.size());
    for (std::size_t i = 0; i < c.families.size(); ++i) {
      EXPECT_EQ(file.faces[i].family, c.families[i]);
      EXPECT_EQ(file.faces[i].listName, c.families[i]);
      // As fontconfig compares names: case and blanks do not matter.
      for (const std::string& name : {c.families[i], std::string("sateen") + c.families[i].substr(7)}) {
        const plat::FaceMatch match = plat::MatchFace(name);
        EXPECT_EQ(match.path, path) << name;
        EXPECT_EQ(match.index, static_cast<int>(i)) << name;
        EXPECT_TRUE(match.installed) << name;
      }
      plat::Font font;
      ASSERT_TRUE(font.CreatePointFont(200, c.families[i]));
      EXPECT_EQ(font.instance()->filePath(), path);
      EXPECT_EQ(font.instance()->familyName(), c.families[i]);
    }
    plat::ForgetFontFiles();
  }
}

TEST_F(FontFile, AddedFamiliesAreListedOnceInTheOrderAdded) {
  const std::string serif = Put("serif.ttf", SateenSerif());
  const std::string sans = Put("sans.ttf", SateenSans());
  ASSERT_EQ(plat::AddFontFile(serif), plat::FontFileProblem::kNone);
  ASSERT_EQ(plat::AddFontFile(sans), plat::FontFileProblem::kNone);
  ASSERT_EQ(plat::AddFontFile(serif), plat::FontFileProblem::kNone);
  EXPECT_EQ(plat::AddedFontFamilies(), (std::vector<std::string>{"Sateen Sans", "Sateen Serif"}));
  plat::ForgetFontFiles();
  EXPECT_TRUE(plat::AddedFontFamilies().empty());
  EXPECT_FALSE(plat::MatchFace("Sateen Sans").installed);
}

// An added file comes before an installed font of its family; the one added
// last comes first; a path added again is read again.
TEST_F(FontFile, TheFileAddedLastIsTheOneDrawn) {
  auto advance = [](const std::string& face) {
    plat::Font font;
    EXPECT_TRUE(font.CreatePointFont(480, face));
    return font.instance() ? font.instance()->Advance(U'M') : 0;
  };
  const int sansM = advance("DejaVu Sans"), serifM = advance("DejaVu Serif");
  ASSERT_NE(sansM, serifM);
  // Serif's glyphs under the name of the installed DejaVu Sans.
  const std::string path = Put("disguised.ttf", fontfiles::Renamed(serif_, "Serif", "Sans "));
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  EXPECT_EQ(advance("DejaVu Sans"), serifM);
  // The file changed on disk and opened again.
  ASSERT_TRUE(fontfiles::Write(path, fontfiles::Renamed(sans_, "DejaVu", "Sateen")));
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  EXPECT_EQ(advance("Sateen Sans"), sansM);
  EXPECT_EQ(plat::MatchFace("DejaVu Sans").path, fontfiles::InstalledFile("DejaVu Sans"));
}

// A font being made is rewritten in place while satin has it open, cut to
// nothing first: the open face draws on from the bytes it was opened with.
// (A mapping of the file ended the program at the first glyph read past the
// cut.)
TEST_F(FontFile, AFileCutShortWhileOpenDrawsOn) {
  const std::string path = Put("sans.ttf", SateenSans());
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(480, "Sateen Sans"));
  ASSERT_TRUE(font.instance());
  const int advanceM = font.instance()->Advance(U'M');
  { std::ofstream cut(path, std::ios::binary | std::ios::trunc); }
  for (char32_t c : std::u32string_view(U"Satin Wave 0123456789")) EXPECT_GT(font.instance()->Advance(c), 0);
  EXPECT_GT(font.instance()->Render(U'W').width, 0);
  EXPECT_EQ(font.instance()->Advance(U'M'), advanceM);
}

// A Latin font draws Japanese characters from the default Japanese font, as
// an installed one does.
TEST_F(FontFile, MissingCharactersComeFromTheDefaultJapaneseFont) {
  ASSERT_EQ(plat::AddFontFile(Put("sans.ttf", SateenSans())), plat::FontFileProblem::kNone);
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(200, "Sateen Sans"));
  const plat::FontInstance::Glyph kana = font.instance()->Render(U'あ');
  EXPECT_GT(kana.width, 0);
  EXPECT_GT(font.instance()->Advance(U'あ'), 0);
}

// A file's bytes are in memory once while a face holds them; a path read
// whole is read again, as it is now, each time it is declared so (a font
// being made, opened again), and the paths forgotten are told in order to
// the caches of faces.
TEST_F(FontFile, FontBytesAreSharedUntilForgotten) {
  const std::string path = Put("bytes.bin", Bytes{1, 2, 3});
  std::size_t seen = 0;
  plat::ForgottenFontPaths(seen);
  const auto mapped = plat::LoadFontBytes(path);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(plat::LoadFontBytes(path), mapped);
  EXPECT_EQ(Bytes(mapped->data(), mapped->data() + mapped->size()), (Bytes{1, 2, 3}));
  plat::ReadFontBytesWhole(path);
  ASSERT_TRUE(fontfiles::Write(path, Bytes{4, 5}));
  plat::ReadFontBytesWhole(path);
  const auto read = plat::LoadFontBytes(path);
  ASSERT_NE(read, nullptr);
  EXPECT_NE(read, mapped);
  EXPECT_EQ(Bytes(read->data(), read->data() + read->size()), (Bytes{4, 5}));
  // Rewritten and declared again: read again, and what was read before
  // stays as it was for the faces holding it.
  ASSERT_TRUE(fontfiles::Write(path, Bytes{6}));
  plat::ReadFontBytesWhole(path);
  const auto again = plat::LoadFontBytes(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Bytes(again->data(), again->data() + again->size()), (Bytes{6}));
  EXPECT_EQ(Bytes(read->data(), read->data() + read->size()), (Bytes{4, 5}));
  plat::ForgetFontBytes(path);
  EXPECT_EQ(plat::ForgottenFontPaths(seen), (std::vector<std::string>{path, path, path, path}));
  EXPECT_TRUE(plat::ForgottenFontPaths(seen).empty());
  EXPECT_EQ(plat::LoadFontBytes((dir_ / "none.bin").string()), nullptr);
  EXPECT_EQ(plat::LoadFontBytes(dir_.string()), nullptr);
}

// One-byte text read two bytes at a time as UTF-16 (big-endian), in UTF-8.
std::string ReadAsUtf16(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    plat::utf8::Append(out, static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                                       static_cast<unsigned char>(bytes[i + 1])));
  return out;
}

// A file's faces are described from their own tables as fontconfig
// describes the installed fonts: every family name in fontconfig's order,
// the name the font list shows (the Japanese one where there is one), the
// weight and the slant; over every installed face of the families the
// tests use (IPA Gothic and Mincho with their Japanese names, DejaVu's
// weights and slants).
TEST_F(FontFile, FacesAreDescribedAsFontconfigDescribesThem) {
  int compared = 0;
  for (const char* family : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "DejaVu Sans", "DejaVu Sans Mono",
                             "DejaVu Serif"}) {
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* path = nullptr;
      int index = 0;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      SCOPED_TRACE(testing::Message() << path << " face " << index);
      const plat::CheckedFontFile file = plat::CheckFontFile(reinterpret_cast<const char*>(path));
      ASSERT_TRUE(file.ok()) << plat::FontFileProblemText(file);
      ASSERT_LT(static_cast<std::size_t>(index), file.faces.size());
      const plat::FontFileFace& face = file.faces[static_cast<std::size_t>(index)];
      FcPattern* described = FcFreeTypeQuery(path, static_cast<unsigned>(index), nullptr, nullptr);
      ASSERT_NE(described, nullptr);
      std::vector<std::string> names;
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(described, FC_FAMILY, k, &name) == FcResultMatch; ++k)
        names.emplace_back(reinterpret_cast<const char*>(name));
      // fontconfig 2.15 (Debian 13) also reads a record of one-byte text
      // in a font's UTF-16 name table as UTF-16 (IPA P Gothic's "IPAPGothic"
      // as "䥐䅐䝯瑨楣"); satin, as fontconfig before it, reads it as the
      // one-byte name it is, and lists it once.
      std::erase_if(names, [&](const std::string& n) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& other) {
          return &other != &n && other.size() % 2 == 0 && !other.empty() && ReadAsUtf16(other) == n;
        });
      });
      int weight = -1, slant = -1;
      FcPatternGetInteger(described, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(described, FC_SLANT, 0, &slant);
      EXPECT_EQ(face.names, names);
      EXPECT_EQ(face.family, names.front());
      EXPECT_EQ(face.listName, plat::ListedFamilyName(described));
      EXPECT_EQ(face.weight, weight);
      EXPECT_EQ(face.slant, slant);
      FcPatternDestroy(described);
      ++compared;
    }
    if (fonts) FcFontSetDestroy(fonts);
  }
  EXPECT_GT(compared, 0);
}

// The font the font-file fuzzer found (tests/data/font_file_oom.ttf): its
// glyphs are thousands of pixels even at a size of one pixel, and keeping
// such bitmaps took gigabytes. A glyph too large to be drawn whole is drawn
// only within the window asked for, placed where the whole bitmap has that
// part, with its pixels but for the rasteriser's rounding of an edge that
// the window's border cuts (a pixel in a thousand at most), and is never
// rendered whole.
TEST_F(FontFile, AGlyphTooLargeToDrawWholeHasItsOwnPixelsWithinAnyWindow) {
  const std::string path = SATIN_TEST_DATA "/font_file_oom.ttf";
  plat::CheckedFontFile file;
  ASSERT_EQ(plat::AddFontFile(path, &file), plat::FontFileProblem::kNone) << plat::FontFileProblemText(file);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  for (const int ppem : {1, 2, 3}) {
    plat::LOGFONT lf;
    lf.lfHeight = -ppem;
    lf.SetFaceName(file.faces[0].listName);
    plat::Font font;
    ASSERT_TRUE(font.CreateFontIndirect(lf));
    const plat::FontInstance& f = *font.instance();
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)), 0);
    for (const char32_t c : {U'A', U'g'}) {
      SCOPED_TRACE(testing::Message() << ppem << " pixels, " << static_cast<char>(c));
      ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_MONO | FT_LOAD_RENDER), 0);
      const FT_Bitmap& whole = face->glyph->bitmap;
      const int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
      const int width = static_cast<int>(whole.width), rows = static_cast<int>(whole.rows);
      plat::FontInstance::Glyph placement;
      placement.width = width;
      placement.rows = rows;
      placement.pitch = whole.pitch;
      ASSERT_FALSE(plat::FontInstance::DrawnWhole(placement, ppem));
      EXPECT_EQ(f.Render(c).bits, nullptr);
      EXPECT_EQ(f.RenderOutline(c), nullptr);
      auto bit = [&](int x, int y) { return (whole.buffer[y * whole.pitch + x / 8] >> (7 - x % 8)) & 1; };
      // Windows from the pen on the baseline: the glyph's bitmap whole,
      // pieces of it at its edges and inside it, one row, reaching past it,
      // and beside it.
      const plat::RECT box{left, -top, left + width, rows - top};
      const plat::RECT windows[] = {
          box,
          {box.left, box.top, box.left + 37, box.top + 29},
          {box.left + 5, box.bottom - 40, box.left + 300, box.bottom - 3},
          {box.left + 5, box.top + rows / 2, box.left + 300, box.top + rows / 2 + 40},
          {box.left + width / 3 + 3, box.top + rows / 2 - 5, box.left + width / 3 + 203, box.top + rows / 2 + 90},
          {box.right - 61, box.bottom - 17, box.right + 500, box.bottom + 500},
          {-10000, box.top + rows / 3, 10000, box.top + rows / 3 + 1},
          {box.right, box.top, box.right + 100, box.bottom},
      };
      for (const plat::RECT& w : windows) {
        SCOPED_TRACE(testing::Message() << "window " << w.left << "," << w.top << " to " << w.right << "," << w.bottom);
        const plat::FontInstance::Glyph g = f.RenderWithin(c, w);
        EXPECT_TRUE(g.part);
        const plat::RECT in = w.Intersect(box);
        if (in.IsEmpty()) {
          EXPECT_EQ(g.bits, nullptr);
          continue;
        }
        ASSERT_NE(g.bits, nullptr);
        ASSERT_EQ(std::tie(g.left, g.top, g.width, g.rows), std::make_tuple(in.left, -in.top, in.Width(), in.Height()));
        int wrong = 0;
        for (int y = 0; y < g.rows; ++y)
          for (int x = 0; x < g.width; ++x)
            wrong += ((g.bits[y * g.pitch + x / 8] >> (7 - x % 8)) & 1) != bit(x + in.left - left, y + in.top + top);
        EXPECT_LE(std::int64_t{wrong} * 1000, std::int64_t{g.width} * g.rows);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
