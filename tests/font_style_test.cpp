// Styles of a family and variable axes: which face a style draws, where a
// variation sets the axes, and that every way of drawing text (the modes,
// the waterfall, the sheet, the ideal text) draws that instance.
#include "platform/face_style.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "render/contact_sheet.h"
#include "render/coverage_score.h"
#include "settings/apply_option.h"
#include "settings/record_face.h"
#include "settings/sheet_option.h"
#include "test_util.h"
#include "tests/font_files.h"
#include "waterproof/wave_proof.h"

namespace {

namespace fs = std::filesystem;
using fontfiles::Bytes;
using testutil::Sjis;

// Inter's variable font cut to Latin letters and digits: axes wght 100 to
// 900 (default 400) and slnt -10 to 0, 18 named instances (tests/data).
const std::string kInter = SATIN_TEST_DATA "/inter-variable-subset.ttf";

constexpr std::int32_t Fixed(int v) { return v * 65536; }

TEST(FaceStyleValues, FixedPointReadsAndWritesDecimals) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
    const char* written;  // FixedText of the value
  } cases[] = {
      {"700", Fixed(700), "700"},
      {"-10", Fixed(-10), "-10"},
      {"+5", Fixed(5), "5"},
      {"87.5", Fixed(87) + 32768, "87.5"},
      {"0.00001", 1, "0.00002"},          // 0.655 of 1/65536 rounds to 1; 1/65536 is written 0.00002
      {"0.000007", 0, "0"},               // under half of 1/65536
      {"0.0000076294", 1, "0.00002"},     // exactly half rounds away from zero
      {"-0.0000076294", -1, "-0.00002"},
      {"32767.99998", 0x7FFFFFFF, "32767.99998"},
      {"32768", std::nullopt, nullptr},
      {"-32768", -0x7FFFFFFF - 1, "-32768"},
      {"-32768.00001", std::nullopt, nullptr},
      {".5", 32768, "0.5"},
      {"5.", Fixed(5), "5"},
      {"", std::nullopt, nullptr},
      {".", std::nullopt, nullptr},
      {"1e3", std::nullopt, nullptr},
      {"12 ", std::nullopt, nullptr},
      {"--1", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::ParseFixed(c.text), c.value) << c.text;
    if (c.value) {
      EXPECT_EQ(plat::FixedText(*c.value), c.written) << c.text;
    }
  }
  // Every value written reads back as itself.
  for (std::int32_t v : {1, 2, 3, 7, 65535, 65537, -65537, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF - 1, 123456789})
    EXPECT_EQ(plat::ParseFixed(plat::FixedText(v)), v) << v;
}

TEST(FaceStyleValues, VariationsReadAsTagsAndValues) {
  struct Case {
    const char* text;
    const char* read;  // VariationText of what is read
    std::vector<std::string> bad;
  } cases[] = {
      {"wght=700", "wght=700", {}},
      {"wght=700,wdth=87.5", "wght=700,wdth=87.5", {}},
      {" wght = 700 , slnt=-5 ", "wght=700,slnt=-5", {}},
      {"wght=300,wdth=75,wght=700", "wght=700,wdth=75", {}},  // the last value, in the first place
      {"opsz=12,,", "opsz=12", {}},
      {"ab=1", "ab=1", {}},                                    // a tag padded with blanks
      {"wght", "", {"wght"}},
      {"weight=700,wght=x,=5,wght=700", "wght=700", {"weight=700", "wght=x", "=5"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> bad;
    EXPECT_EQ(plat::VariationText(plat::ParseVariation(c.text, &bad)), c.read) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
  EXPECT_EQ(plat::ParseAxisTag("ab"), plat::AxisTag{0x61622020});
  EXPECT_FALSE(plat::ParseAxisTag(" ab"));
  EXPECT_FALSE(plat::ParseAxisTag("abcde"));
  EXPECT_EQ(plat::AxisTagText(0x61622020), "ab");
}

// A glyph's placement and bits, for comparing two renderings.
struct Drawn {
  int left, top, width, rows, advance;
  std::vector<std::uint8_t> bits;
  friend bool operator==(const Drawn&, const Drawn&) = default;
  friend void PrintTo(const Drawn& d, std::ostream* out) {
    *out << "(" << d.left << "," << d.top << " " << d.width << "x" << d.rows << " +" << d.advance << ")";
  }
};

std::vector<Drawn> DrawGlyphs(const plat::Font& font, std::u32string_view text) {
  std::vector<Drawn> out;
  const plat::FontInstance* f = font.instance();
  if (!f) return out;
  for (char32_t c : text) {
    const plat::FontInstance::Glyph g = f->Render(c);
    Drawn d{g.left, g.top, g.width, g.rows, g.advance, {}};
    if (g.bits) d.bits.assign(g.bits, g.bits + static_cast<std::size_t>(g.pitch) * static_cast<std::size_t>(g.rows));
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<Drawn> DrawGlyphs(std::string_view face, const plat::FaceStyle& style, int tenths = 480) {
  plat::Font font;
  EXPECT_TRUE(font.CreatePointFont(tenths, face, style)) << face;
  return DrawGlyphs(font, U"Satin Wave 0129");
}

// The ink of a bitmap: how far its pixels are from white, summed.
std::int64_t Ink(const plat::Bitmap& image, const plat::RECT& within) {
  std::int64_t ink = 0;
  for (int y = std::max(within.top, 0); y < std::min(within.bottom, image.height()); ++y)
    for (int x = std::max(within.left, 0); x < std::min(within.right, image.width()); ++x) {
      const plat::Pixel p = image.row(y)[x];
      ink += 765 - static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
    }
  return ink;
}

class FontStyle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("satin-font-style-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    plat::ForgetFontFiles();
    fs::remove_all(dir_);
  }
  std::string Put(const char* name, const Bytes& bytes) const {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(fontfiles::Write(path, bytes));
    return path;
  }
  // DejaVu Sans's Book and Bold as "Sateen Sans": a family no installed
  // font carries, in two files.
  void PutSateen() {
    sateenBook_ = Put("SateenSans.ttf", fontfiles::Renamed(fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans")), "DejaVu", "Sateen"));
    sateenBold_ = Put("SateenSans-Bold.ttf",
                      fontfiles::Renamed(fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans", "Bold")), "DejaVu", "Sateen"));
    if (fs::file_size(sateenBook_) < 1000 || fs::file_size(sateenBold_) < 1000) GTEST_SKIP() << "DejaVu Sans and its Bold are not installed";
  }

  fs::path dir_;
  std::string sateenBook_, sateenBold_;
};

// Opened together, the Regular (Book) and the Bold file of one family give
// two styles of one family; the family's name alone draws the regular one,
// and each style draws exactly as its file opened alone.
TEST_F(FontStyle, TwoStaticStylesOpenedTogetherEachDrawAsTheirFileAlone) {
  PutSateen();
  const plat::FaceStyle none, bold{"Bold", {}}, book{"book", {}};
  ASSERT_EQ(plat::AddFontFile(sateenBook_), plat::FontFileProblem::kNone);
  const std::vector<Drawn> bookAlone = DrawGlyphs("Sateen Sans", none);
  plat::ForgetFontFiles();
  ASSERT_EQ(plat::AddFontFile(sateenBold_), plat::FontFileProblem::kNone);
  const std::vector<Drawn> boldAlone = DrawGlyphs("Sateen Sans", none);
  ASSERT_NE(bookAlone, boldAlone);
  plat::ForgetFontFiles();
  // In either order.
  for (bool boldFirst : {false, true}) {
    plat::ForgetFontFiles();
    ASSERT_EQ(plat::AddFontFile(boldFirst ? sateenBold_ : sateenBook_), plat::FontFileProblem::kNone);
    ASSERT_EQ(plat::AddFontFile(boldFirst ? sateenBook_ : sateenBold_), plat::FontFileProblem::kNone);
    EXPECT_EQ(plat::AddedFontFamilies(), std::vector<std::string>{"Sateen Sans"});
    const plat::FamilyStyles family = plat::FaceFamilyStyles("Sateen Sans");
    ASSERT_EQ(family.styles.size(), 2u);
    EXPECT_EQ(family.styles[0].name, "Book");
    EXPECT_EQ(family.styles[1].name, "Bold");
    EXPECT_EQ(family.current, 0) << "the regular face is the family's own";
    EXPECT_EQ(DrawGlyphs("Sateen Sans", none), bookAlone) << boldFirst;
    EXPECT_EQ(DrawGlyphs("Sateen Sans", book), bookAlone) << boldFirst;
    EXPECT_EQ(DrawGlyphs("Sateen Sans", bold), boldAlone) << boldFirst;
  }
}

// An installed family's styles are those fontconfig lists: DejaVu Sans's
// Book and Bold in the tests' fonts.
TEST_F(FontStyle, InstalledFamiliesHaveTheStylesFontconfigLists) {
  const plat::FamilyStyles family = plat::FaceFamilyStyles("DejaVu Sans");
  std::vector<std::string> names;
  for (const plat::FaceStyleEntry& s : family.styles) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Book", "Bold"}));
  EXPECT_EQ(family.current, 0);
  EXPECT_EQ(plat::MatchFace("DejaVu Sans", plat::FaceStyle{"Bold", {}}).path, fontfiles::InstalledFile("DejaVu Sans", "Bold"));
  // A Japanese family of one face has one style, which it draws.
  const plat::FamilyStyles ipa = plat::FaceFamilyStyles(Sjis("IPA Pゴシック"));
  ASSERT_EQ(ipa.styles.size(), 1u);
  EXPECT_EQ(ipa.current, 0);
}

// Each named instance of a variable font is a style, drawn exactly as its
// coordinates set by a variation draw, and as FreeType draws the face at
// those coordinates. (Not as FreeType 2.12 draws its own face of the named
// instance: that takes a negative coordinate, Inter's slnt=-10, for a
// large positive one, and draws the italics upright.)
TEST_F(FontStyle, AVariableFontsNamedInstanceEqualsItsCoordinatesSetByVariation) {
  ASSERT_EQ(plat::AddFontFile(kInter), plat::FontFileProblem::kNone);
  const plat::FamilyStyles family = plat::FaceFamilyStyles("Inter");
  ASSERT_EQ(family.styles.size(), 18u);
  ASSERT_EQ(family.total, 18);
  EXPECT_EQ(family.styles.at(static_cast<std::size_t>(family.current)).name, "Regular") << "the default instance";
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, kInter.c_str(), 0, &face), 0);
  FT_MM_Var* mm = nullptr;
  ASSERT_EQ(FT_Get_MM_Var(face, &mm), 0);
  ASSERT_EQ(mm->num_axis, 2u);
  for (const plat::FaceStyleEntry& style : family.styles) {
    // The instance's coordinates as its font gives them: 16.16 in 32 bits.
    const FT_Var_Named_Style& instance = mm->namedstyle[(style.face.index >> 16) - 1];
    FT_Fixed coords[2];
    for (int a = 0; a < 2; ++a)
      coords[a] = static_cast<std::int32_t>(static_cast<std::uint32_t>(instance.coords[a] & 0xFFFFFFFF));
    const plat::FaceStyle variation{"", {{*plat::ParseAxisTag("wght"), static_cast<std::int32_t>(coords[0])},
                                         {*plat::ParseAxisTag("slnt"), static_cast<std::int32_t>(coords[1])}}};
    ASSERT_EQ(FT_Set_Var_Design_Coordinates(face, 2, coords), 0);
    const std::vector<Drawn> named = DrawGlyphs("Inter", plat::FaceStyle{style.name, {}});
    EXPECT_EQ(named, DrawGlyphs("Inter", variation)) << style.name;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 64), 0);
    std::vector<Drawn> freetype;
    for (char32_t c : std::u32string_view(U"Satin Wave 0129")) {
      ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      Drawn d{face->glyph->bitmap_left, face->glyph->bitmap_top, static_cast<int>(bm.width), static_cast<int>(bm.rows),
              static_cast<int>((face->glyph->advance.x + 32) >> 6), {}};
      if (bm.buffer && bm.rows) d.bits.assign(bm.buffer, bm.buffer + static_cast<std::size_t>(bm.pitch) * bm.rows);
      freetype.push_back(std::move(d));
    }
    EXPECT_EQ(named, freetype) << style.name;
  }
  FT_Done_MM_Var(library, mm);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The ink of the text grows with the weight axis, in every mode of the
// display, in the waterfall, in the sheet's cells and in the ideal text.
TEST_F(FontStyle, InkGrowsWithTheWeightAxisEverywhereTextIsDrawn) {
  ASSERT_EQ(plat::AddFontFile(kInter), plat::FontFileProblem::kNone);
  COptionItem record;
  record.m_strCaption = "Satin 0129";
  record.m_strFontFace = "Inter";
  record.m_nFontSize = 240;
  record.m_clrText = 0;
  record.m_clrBack = 0xFFFFFF;
  struct Mode {
    const char* name;
    int ttfAntion, antiType, winOptimize;
  } modes[] = {{"plain", 0, 3, 0}, {"TYPE I", 1, 1, 0}, {"TYPE II", 1, 2, 1}, {"TYPE III", 1, 3, 0}, {"TYPE III off screen", 1, 3, 1}};
  for (const Mode& mode : modes) {
    std::int64_t last = 0, lastIdeal = 0, lastProof = 0;
    for (int weight = 100; weight <= 900; weight += 200) {
      COptionItem r = record;
      r.m_nTtfAntion = mode.ttfAntion;
      r.m_nAntiType = mode.antiType;
      r.m_nWinOptimize = mode.winOptimize;
      r.m_strVariation = "wght=" + std::to_string(weight);
      CAAStatic display;
      ASSERT_TRUE(display.PreSubclassWindow(400, 80));
      ApplyOptionToDisplay(r, display);
      const std::int64_t ink = Ink(*display.backing(), plat::RECT{4, 4, 396, 76});
      EXPECT_GT(ink, last) << mode.name << " wght=" << weight;
      last = ink;
      const IdealText ideal = IdealImage(display, 400, 80);
      ASSERT_TRUE(ideal.image);
      const std::int64_t idealInk = Ink(*ideal.image, plat::RECT{4, 4, 396, 76});
      EXPECT_GT(idealInk, lastIdeal) << mode.name << " ideal, wght=" << weight;
      lastIdeal = idealInk;
      CWaveProof proof;
      ASSERT_TRUE(proof.SetClientSize(400, 300));
      proof.Show(WaterProofValues(r, 200));
      const std::int64_t proofInk = Ink(*proof.backing(), plat::RECT{60, 4, 396, 296});
      EXPECT_GT(proofInk, lastProof) << mode.name << " waterfall, wght=" << weight;
      lastProof = proofInk;
    }
  }
  // The sheet names the instance and draws it in every cell.
  std::int64_t lastCell = 0;
  for (int weight : {200, 800}) {
    COptionItem r = record;
    r.m_strVariation = "wght=" + std::to_string(weight);
    r.m_strFontStyle = "Italic";
    const ContactSheetContent content = SheetContent(r, {12});
    EXPECT_EQ(content.title, "Inter Italic wght=" + std::to_string(weight));
    const ContactSheetLayout layout = LayoutContactSheet(content);
    const auto sheet = RenderContactSheet(content, layout, SheetCellApplier(r, content.text));
    ASSERT_TRUE(sheet);
    std::int64_t cells = 0;
    for (std::size_t row = 0; row < content.rows.size(); ++row)
      if (!content.rows[row].strokeFont) cells += Ink(*sheet, layout.Display(row, 0));
    EXPECT_GT(cells, lastCell);
    lastCell = cells;
  }
}

// The rule for a record's style and variation: the family's own spelling of
// a style, the nearest style for one it does not have, values within the
// axes' ranges, and a note for every change.
TEST_F(FontStyle, ARecordsStyleAndVariationAreTheNearestTheFaceHas) {
  ASSERT_EQ(plat::AddFontFile(kInter), plat::FontFileProblem::kNone);
  PutSateen();
  ASSERT_EQ(plat::AddFontFile(sateenBook_), plat::FontFileProblem::kNone);
  ASSERT_EQ(plat::AddFontFile(sateenBold_), plat::FontFileProblem::kNone);
  struct Case {
    const char* what;
    std::string face, style, variation;
    std::string drawnStyle, drawnVariation;
    std::size_t notes;
  } cases[] = {
      {"nothing", "Inter", "", "", "", "", 0},
      {"a style as the font writes it", "Inter", "Semi Bold", "", "Semi Bold", "", 0},
      {"in another case, without blanks", "Inter", "semibold italic", "", "Semi Bold Italic", "", 0},
      {"a style the family lacks: the nearest weight", "Sateen Sans", "Semibold", "", "Bold", "", 1},
      {"the nearest slant and weight", "Inter", "Demibold Oblique", "", "Semi Bold Italic", "", 1},
      {"a name that says nothing: the face the name finds", "Inter", "Fancy", "", "", "", 1},
      {"axes within range", "Inter", "Bold", "wght=650,slnt=-5", "Bold", "wght=650,slnt=-5", 0},
      {"beyond the range: its end", "Inter", "", "wght=1000,slnt=-20", "", "wght=900,slnt=-10", 2},
      {"an axis the face lacks", "Inter", "", "wdth=75,wght=300", "", "wght=300", 1},
      {"not TAG=VALUE", "Inter", "", "wght:300,wght=300", "", "wght=300", 1},
      {"a static face has no axes", "Sateen Sans", "Bold", "wght=700", "Bold", "", 1},
      {"the stroke font has neither", kStrokeFontFace, "Bold", "wght=700", "", "", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    const RecordStyleChoice choice = RecordStyle(c.face, c.style, c.variation, &notes);
    EXPECT_EQ(choice.style, c.drawnStyle) << c.what;
    EXPECT_EQ(choice.variation, c.drawnVariation) << c.what;
    EXPECT_EQ(notes.size(), c.notes) << c.what << (notes.empty() ? "" : ": " + notes.front());
    // What is drawn is drawn as it is: no note the second time.
    std::vector<std::string> again;
    const RecordStyleChoice twice = RecordStyle(c.face, choice.style, choice.variation, &again);
    EXPECT_EQ(twice.style, choice.style) << c.what;
    EXPECT_EQ(twice.variation, choice.variation) << c.what;
    EXPECT_TRUE(again.empty()) << c.what;
  }
}

// A variable font with more named instances or axes than are listed: the
// first 256 of each are described, all are counted, and the font draws.
TEST_F(FontStyle, ThousandsOfInstancesOrAxesAreListedUpToTheFirst256) {
  plat::CheckedFontFile instances = plat::CheckFontFile(SATIN_TEST_DATA "/many-instances.ttf");
  ASSERT_TRUE(instances.ok()) << plat::FontFileProblemText(instances);
  ASSERT_EQ(instances.faces.size(), 1u);
  EXPECT_EQ(instances.faces[0].instanceCount, 300);
  EXPECT_EQ(instances.faces[0].instances.size(), 256u);
  ASSERT_TRUE(plat::AddFontFile(instances));
  const plat::FamilyStyles family = plat::FaceFamilyStyles("Inter");
  EXPECT_EQ(family.total, 300);
  ASSERT_EQ(family.styles.size(), 256u);
  EXPECT_EQ(DrawGlyphs("Inter", plat::FaceStyle{"Style 255", {}}), DrawGlyphs("Inter", plat::FaceStyle{"", {{*plat::ParseAxisTag("wght"), Fixed(400)}}}));

  plat::ForgetFontFiles();
  ASSERT_EQ(plat::AddFontFile(SATIN_TEST_DATA "/many-axes.ttf"), plat::FontFileProblem::kNone);
  const plat::FaceAxes axes = plat::AxesOfFace(plat::MatchFace("Inter"));
  EXPECT_EQ(axes.total, 300);
  ASSERT_EQ(axes.axes.size(), 256u);
  EXPECT_EQ(plat::AxisTagText(axes.axes[0].tag), "wght");
  EXPECT_EQ(axes.axes[0].name, "Weight");
  EXPECT_EQ(axes.axes[2].name, "Extra 0");
  EXPECT_EQ(axes.axes[2].maximum, Fixed(100));
  // No glyph varies along the added axes: the face draws at its defaults.
  EXPECT_EQ(DrawGlyphs("Inter", plat::FaceStyle{"", {{*plat::ParseAxisTag("X100"), Fixed(50)}}}),
            DrawGlyphs("Inter", plat::FaceStyle{}));
}

// A font file rewritten after it was checked draws as it was checked: a
// file cut short (a font editor's export half written) draws the last
// version that passed, at every size, until one that passes is added.
TEST_F(FontStyle, AFileIsDrawnAsItWasCheckedUntilAddedAgain) {
  PutSateen();
  const std::string path = Put("Sateen.ttf", fontfiles::Read(sateenBook_));
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  const std::vector<Drawn> book = DrawGlyphs("Sateen Sans", {}, 200);
  const std::vector<Drawn> book330 = DrawGlyphs("Sateen Sans", {}, 330);
  // Half written: the check refuses it and nothing is added.
  const Bytes bold = fontfiles::Read(sateenBold_);
  ASSERT_TRUE(fontfiles::Write(path, Bytes(bold.begin(), bold.begin() + static_cast<long>(bold.size() / 2))));
  EXPECT_FALSE(plat::CheckFontFile(path).ok());
  EXPECT_EQ(DrawGlyphs("Sateen Sans", {}, 200), book);
  // A thread's faces are its own: one that has drawn nothing yet opens the
  // face again, from the same bytes.
  std::vector<Drawn> fresh;
  std::thread([&] { fresh = DrawGlyphs("Sateen Sans", {}, 330); }).join();
  EXPECT_EQ(fresh, book330);
  // Whole again: added again, it draws the new version.
  ASSERT_TRUE(fontfiles::Write(path, bold));
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  ASSERT_NE(DrawGlyphs("Sateen Sans", {}, 200), book);
  EXPECT_EQ(plat::FaceFamilyStyles("Sateen Sans").styles.at(0).name, "Bold");
}

}  // namespace
