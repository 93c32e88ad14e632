// Text of any script: UTF-8 decoding, characters a face lacks taken from a
// face that has them, shaped lines (kerning, marks, right-to-left runs),
// the ideal text laid out as the display draws, and option files that keep
// the text whole while the original rules still read them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "platform/utf8.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "settings/record_face.h"
#include "strokefont/stroke_font.h"
#include "font_files.h"
#include "test_util.h"

namespace {

using plat::Bitmap;
using plat::RECT;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(Utf8, DecodesWellFormedSequencesAndReplacesTheRest) {
  struct Case {
    std::string bytes;
    char32_t code;
    std::size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xD7\xA9", U'\u05E9', 2},
      {"\xE3\x81\x82", U'\u3042', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xC0\xAF", plat::utf8::kReplacement, 1},       // overlong
      {"\xE0\x80\xAF", plat::utf8::kReplacement, 1},   // overlong
      {"\xED\xA0\x80", plat::utf8::kReplacement, 1},   // a surrogate
      {"\xF4\x90\x80\x80", plat::utf8::kReplacement, 1},  // above U+10FFFF
      {"\xE3\x81", plat::utf8::kReplacement, 1},       // cut short
      {"\x80", plat::utf8::kReplacement, 1},           // a stray continuation byte
      {"\xFF", plat::utf8::kReplacement, 1},
  };
  for (const Case& c : cases) {
    std::size_t n = 0;
    // A copy that ends where its bytes do: nothing past them is read.
    const std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(plat::utf8::Decode(exact.data(), exact.size(), &n), c.code) << c.bytes;
    EXPECT_EQ(n, c.length) << c.bytes;
  }
  bool replaced = false;
  // Each ill-formed byte by itself: a sequence cut short gives one U+FFFD a byte.
  EXPECT_EQ(plat::utf8::Sanitize("a\xFF" "b\xE3\x81", &replaced), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(replaced);
  EXPECT_EQ(plat::utf8::Sanitize("caf\xC3\xA9 \xEF\xBF\xBD", &replaced), "caf\xC3\xA9 \xEF\xBF\xBD");
  EXPECT_FALSE(replaced);  // a U+FFFD typed is a character like any other
  EXPECT_EQ(plat::utf8::CountLines("\xC4\x81\n\xC4\x81\n"), 3);  // a line feed after a two-byte character
}

// A canvas to draw text on, white.
struct Canvas {
  explicit Canvas(int w, int h) : bitmap(Bitmap::Create(w, h)) {
    dc.SelectBitmap(bitmap.get());
    dc.FillSolidRect(RECT{0, 0, w, h}, plat::RGB(255, 255, 255));
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(0);
  }
  std::unique_ptr<Bitmap> bitmap;
  plat::MemoryDC dc;
};

plat::Font MakeFont(const char* face, int pixels, bool shaped = false) {
  plat::LOGFONT lf;
  lf.lfHeight = -pixels;
  lf.SetFaceName(face);
  plat::GlyphRendering r;
  r.shaped = shaped;
  plat::Font f;
  EXPECT_TRUE(f.CreateFontIndirect(lf, r)) << face;
  return f;
}

std::vector<plat::Pixel> Pixels(const Bitmap& bm) {
  return std::vector<plat::Pixel>(bm.bits(), bm.bits() + bm.width() * bm.height());
}

std::vector<plat::Pixel> Drawn(const plat::Font& font, const std::string& text, int w = 400, int h = 60) {
  Canvas c(w, h);
  c.dc.SelectFont(font);
  c.dc.DrawText(text, RECT{2, 2, w, h}, 0);
  return Pixels(*c.bitmap);
}

// The text as FreeType itself draws it in a face: each character's bilevel
// glyph (FT_LOAD_TARGET_MONO) at the pen its rounded advances give it, on the
// ascent below the top that the face's metrics give.
std::vector<plat::Pixel> FreeTypeDrawn(const char* file, int pixels, const std::u32string& text, int ascent,
                                       int w = 400, int h = 60) {
  Canvas c(w, h);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file, 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  int pen = 2;
  const int baseline = 2 + ascent;
  for (const char32_t ch : text) {
    EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << std::hex << static_cast<unsigned>(ch);
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned col = 0; col < bm.width; ++col)
        if (bm.buffer[r * static_cast<unsigned>(bm.pitch) + col / 8] & (0x80 >> (col % 8)))
          c.bitmap->row(baseline - face->glyph->bitmap_top + static_cast<int>(r))[pen + face->glyph->bitmap_left +
                                                                                 static_cast<int>(col)] = 0;
    pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return Pixels(*c.bitmap);
}

// Accented Latin, Greek, Cyrillic and Hebrew in DejaVu Sans: FreeType's own
// glyphs at FreeType's own advances, every pixel.
TEST(UnicodeText, EveryScriptIsDrawnAsFreeTypeDrawsTheFace) {
  const char* texts[] = {"café ångström ß", "Ελληνικά ΑΒΓ", "Кириллица ЖЯ", "שלום עולם"};
  const plat::Font font = MakeFont("DejaVu Sans", 24);
  for (const char* text : texts) {
    const std::vector<plat::Pixel> drawn = Drawn(font, text);
    EXPECT_EQ(drawn, FreeTypeDrawn(kDejaVu, 24, plat::utf8::Decode(text), font.instance()->metrics().tmAscent))
        << text;
  }
}

// IPA Gothic has no Hebrew: its characters come from a face that has them
// (DejaVu Sans first among the tests' fonts), not as missing-glyph boxes;
// Japanese in a Latin face still comes from the default Japanese font.
TEST(UnicodeText, CharactersAFaceLacksComeFromAFaceThatHasThem) {
  const std::string hebrew = "שלום";
  const plat::Font ipa = MakeFont("IPAGothic", 24), dejavu = MakeFont("DejaVu Sans", 24);
  const std::vector<plat::Pixel> fromIpa = Drawn(ipa, hebrew), fromDejaVu = Drawn(dejavu, hebrew);
  // DejaVu's glyphs at its advances, on IPA Gothic's baseline.
  EXPECT_EQ(fromIpa, FreeTypeDrawn(kDejaVu, 24, plat::utf8::Decode(hebrew), ipa.instance()->metrics().tmAscent));
  EXPECT_EQ(fromDejaVu, FreeTypeDrawn(kDejaVu, 24, plat::utf8::Decode(hebrew), dejavu.instance()->metrics().tmAscent));
  EXPECT_EQ(plat::TextWidth(*ipa.instance(), hebrew), plat::TextWidth(*dejavu.instance(), hebrew));
  // A character no installed face has: the face's own missing glyph.
  const std::string none = "\xF3\xA0\x80\x80";  // U+E0000, unassigned
  EXPECT_EQ(Drawn(ipa, none), Drawn(ipa, "\xEF\xBF\xBF"));  // U+FFFF, a noncharacter: glyph 0 too
  EXPECT_NE(Drawn(ipa, none), Drawn(ipa, ""));
  // Japanese in DejaVu Sans: drawn as the default Japanese font (IPA Gothic
  // among the tests' fonts) draws it.
  const plat::Font gothic = MakeFont("IPAGothic", 24);
  EXPECT_EQ(plat::TextWidth(*dejavu.instance(), "いろは"), plat::TextWidth(*gothic.instance(), "いろは"));
  EXPECT_NE(Drawn(dejavu, "いろは"), Drawn(dejavu, "\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF"));  // not missing glyphs
}

// Shaped: kerning narrows "AVAVAV", e and a combining acute lay out as é,
// a right-to-left run is drawn right to left; unshaped, one advance per
// character, in the order typed.
TEST(UnicodeText, ShapedLinesKernPlaceMarksAndRunRightToLeft) {
  const plat::Font plain = MakeFont("DejaVu Sans", 32), shaped = MakeFont("DejaVu Sans", 32, true);
  EXPECT_LT(plat::TextWidth(*shaped.instance(), "AVAVAV"), plat::TextWidth(*plain.instance(), "AVAVAV"));
  EXPECT_EQ(Drawn(shaped, "e\xCC\x81"), Drawn(shaped, "\xC3\xA9"));
  EXPECT_NE(Drawn(plain, "e\xCC\x81"), Drawn(plain, "\xC3\xA9"));
  // Hebrew shaped draws as its characters reversed do one by one.
  EXPECT_EQ(Drawn(shaped, "אבג"), Drawn(plain, "גבא"));
  EXPECT_EQ(Drawn(shaped, "abc אבג"), Drawn(plain, "abc גבא"));
  EXPECT_NE(Drawn(shaped, "אבג"), Drawn(plain, "אבג"));
  // Missing characters are shaped in the face that has them.
  const plat::Font ipaShaped = MakeFont("IPAGothic", 32, true);
  EXPECT_EQ(Drawn(ipaShaped, "אבג"), Drawn(MakeFont("IPAGothic", 32), "גבא"));
  // Controls take no room either way.
  EXPECT_EQ(plat::TextWidth(*shaped.instance(), "a\rb"), plat::TextWidth(*shaped.instance(), "ab"));
}

// Every mode draws the shaped line, and the ideal text lies where it does:
// scored against the ideal of its own layout a mode does better than
// against the other one's.
TEST(UnicodeText, TheIdealTextIsLaidOutAsTheModeDraws) {
  for (const int mode : {kModePlain, kModeTypeIII, kModeFreeTypeGray}) {
    auto draw = [&](int layout) {
      auto d = std::make_unique<CAAStatic>();
      EXPECT_TRUE(d->PreSubclassWindow(420, 80));
      DisplayValues v = d->Values();
      v.m_strFontFace = testutil::Sjis("IPAGothic");
      v.m_nFontSize = 240;
      v.m_strText = "AVAVAV Ta Yo שלום";
      v.m_nAntiType = mode;
      v.m_nLayout = layout;
      d->SetValues(v);
      d->Redraw();
      return d;
    };
    auto plain = draw(0), shaped = draw(1);
    EXPECT_NE(Pixels(*plain->backing()), Pixels(*shaped->backing())) << mode;
    const IdealText idealPlain = IdealImage(*plain, 420, 80), idealShaped = IdealImage(*shaped, 420, 80);
    const double own = ScoreAgainst(*shaped->backing(), idealShaped).Mae();
    const double other = ScoreAgainst(*shaped->backing(), idealPlain).Mae();
    EXPECT_LT(own, other) << mode;
    EXPECT_LT(own, ScoreAgainst(*plain->backing(), idealPlain).Mae() + 2.0) << mode;
  }
}

// The stroke font reads code page 932: what the code page holds as it
// always did, anything else as a code without a glyph (an em of nothing).
TEST(UnicodeText, TheStrokeFontTakesWhatCodePage932Holds) {
  EXPECT_EQ(CStrokeFont::TextOf("漢字 Aa\r\nｱ"), testutil::Sjis("漢字 Aa\r\nｱ"));
  EXPECT_EQ(CStrokeFont::TextOf("a\xC3\xA9" "b"), "a" + std::string(CStrokeFont::kUnheld) + "b");
  EXPECT_EQ(CStrokeFont::TextOf("\xFF"), std::string(CStrokeFont::kUnheld));
}

class UnicodeOptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("satin-unicode-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Write(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::filesystem::path dir_;
};

// Any text is saved whole and read back whole; the caption line holds its
// code page 932 form for the original rules.
TEST_F(UnicodeOptionFile, AnyTextIsSavedWholeAndReadBack) {
  // 〜 (U+301C) and − (U+2212): code page 932 holds them as the codes of ～ and －.
  const char* captions[] = {"café ångström ß", "Ελληνικά ω", "Кириллица ї", "שלום\r\nעולם", "1〜2 −3",
                            "漢字と e\xCC\x81 \xF0\x9F\x98\x80\r\n二行目"};
  for (const char* caption : captions) {
    COptionItem r;
    r.m_strCaption = caption;
    r.m_strFontFace = plat::cp932::FromUtf8("Ñandú Sans");
    r.m_strFontFaceUtf8 = "Ñandú Sans";
    r.m_nLayout = 1;
    ASSERT_TRUE(SaveOptionFile(Path("a.dat"), r));
    const std::string bytes = Read("a.dat");
    std::string cp932Lines = plat::cp932::FromUtf8(caption);
    std::string utf8Lines = caption;
    for (std::string* s : {&cp932Lines, &utf8Lines})
      for (std::size_t i = 0; (i = s->find("\r\n", i)) != std::string::npos; i += 3) s->insert(i, "\r");
    EXPECT_EQ(bytes.rfind("<caption>=\"" + cp932Lines + "\"\r\n", 0), 0u) << caption;
    EXPECT_NE(bytes.find("\r\n<caption-utf8>=\"" + utf8Lines + "\"\r\n"), std::string::npos) << caption;
    EXPECT_NE(bytes.find("\r\n<fontface-utf8>=\"Ñandú Sans\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n<layout>=\"1\"\r\n"), std::string::npos);
    COptionItem back;
    ASSERT_TRUE(LoadOptionFile(Path("a.dat"), back));
    COptionItem expected = r;
    EXPECT_EQ(back, expected) << caption;
  }
}

// Text that code page 932 holds is saved as it always was: the 14 lines,
// byte for byte, and nothing more.
TEST_F(UnicodeOptionFile, JapaneseTextIsSavedAsBefore) {
  COptionItem r;
  r.m_strCaption = "いろは Satin\r\n漢字ｶﾅ①";
  r.m_strFontFace = testutil::Sjis("IPA Pゴシック");
  ASSERT_TRUE(SaveOptionFile(Path("j.dat"), r));
  const std::string expected = "<caption>=\"" + testutil::Sjis("いろは Satin\r\r\n漢字ｶﾅ①") +
                               "\"\r\n<fontface>=\"" + testutil::Sjis("IPA Pゴシック") +
                               "\"\r\n<font-size>=\"200\"\r\n<text-color>=\"0\"\r\n"
                               "<back-color>=\"16755373\"\r\n<anti-type>=\"3\"\r\n<sikii-level>=\"147456\"\r\n"
                               "<range-type>=\"0\"\r\n<gra-level>=\"10\"\r\n<win-optimize>=\"0\"\r\n"
                               "<abst-range>=\"1\"\r\n<after-draw>=\"1\"\r\n<over-type>=\"2\"\r\n"
                               "<line-level>=\"20\"\r\n";
  EXPECT_EQ(Read("j.dat"), expected);
}

// A whole caption that no longer stands for the file's caption (another
// program edited the caption) gives way to it; invalid UTF-8 in it becomes
// U+FFFD with a warning.
TEST_F(UnicodeOptionFile, TheWholeFormIsTakenOnlyWhereItIsTheCaptions) {
  struct Case {
    const char* name;
    std::string file;
    std::string caption;
    bool warned;
  } cases[] = {
      {"matching", "<caption>=\"caf?\"\r\n<caption-utf8>=\"café\"\r\n", "café", false},
      {"before the caption", "<caption-utf8>=\"café\"\r\n<caption>=\"caf?\"\r\n", "café", false},
      {"edited elsewhere", "<caption>=\"cafe au lait\"\r\n<caption-utf8>=\"café\"\r\n", "cafe au lait", false},
      {"several lines", "<caption>=\"?\r\r\n?\"\r\n<caption-utf8>=\"א\r\r\nב\"\r\n", "א\r\nב", false},
      {"invalid UTF-8", "<caption>=\"a?\"\r\n<caption-utf8>=\"a\xFF\"\r\n", "a\xEF\xBF\xBD", true},
      {"no caption line", "<caption-utf8>=\"café\"\r\n", "old", false},
  };
  for (const Case& c : cases) {
    COptionItem r;
    r.m_strCaption = "old";
    std::string warning;
    ASSERT_TRUE(LoadOptionFile(Write("c.dat", c.file), r, nullptr, &warning)) << c.name;
    EXPECT_EQ(r.m_strCaption, c.caption) << c.name;
    EXPECT_EQ(!warning.empty(), c.warned) << c.name << ": " << warning;
  }
  // The face the same way: the whole name only where it is the name's.
  COptionItem r;
  ASSERT_TRUE(LoadOptionFile(Write("f.dat", "<fontface>=\"Caf? Sans\"\r\n<fontface-utf8>=\"Café Sans\"\r\n"), r));
  EXPECT_EQ(r.m_strFontFace, "Caf? Sans");
  EXPECT_EQ(r.m_strFontFaceUtf8, "Café Sans");
  ASSERT_TRUE(LoadOptionFile(Write("g.dat", "<fontface>=\"IPAGothic\"\r\n"), r));
  EXPECT_EQ(r.m_strFontFaceUtf8, "");  // a new face: its old whole name goes
  // layout is read, and left out at its default.
  ASSERT_TRUE(LoadOptionFile(Write("h.dat", "<layout>=\"1\"\r\n"), r));
  EXPECT_EQ(r.m_nLayout, 1);
  r.m_nLayout = 0;
  ASSERT_TRUE(SaveOptionFile(Path("i.dat"), r));
  EXPECT_EQ(Read("i.dat").find("layout"), std::string::npos);
}

// A font file whose family code page 932 cannot hold: the list names it
// with "?", and its whole name is the family's; a name the code page holds
// has none.
TEST_F(UnicodeOptionFile, AFaceNameTheCodePageLosesIsKeptWhole) {
  const std::string renamed = Path("dejavu-accented.ttf");
  ASSERT_TRUE(fontfiles::Write(renamed, fontfiles::Renamed(fontfiles::Read(kDejaVu), "DejaVu", "D\xE9j\xE0vu")));
  ASSERT_EQ(plat::AddFontFile(renamed), plat::FontFileProblem::kNone);
  const std::string listed = plat::cp932::FromUtf8("Déjàvu Sans");
  EXPECT_EQ(listed, "D?j?vu Sans");
  EXPECT_EQ(WholeFaceName(listed), "Déjàvu Sans");
  EXPECT_EQ(WholeFaceName("IPAGothic"), "");
  EXPECT_EQ(WholeFaceName("No?Such Face"), "");
  // It draws as the file's face does.
  EXPECT_EQ(Drawn(MakeFont(listed.c_str(), 24), "café"),
            FreeTypeDrawn(kDejaVu, 24, U"café", MakeFont(listed.c_str(), 24).instance()->metrics().tmAscent));
  plat::ForgetFontFiles();
}

}  // namespace
