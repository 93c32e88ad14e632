// The one rule for the face a settings record draws with, in satin's main
// dialog and in satin-render alike.
#include "settings/record_face.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font.h"
#include "render/display_settings.h"
#include "test_util.h"

namespace {

using testutil::Sjis;

TEST(RecordFace, ListOrderFoldsCase) {
  struct Case {
    std::string a, b;
    bool less;
  } cases[] = {
      {"a", "B", true},
      {"B", "a", false},
      {"abc", "ABC", false},  // equal: neither first
      {"ABC", "abc", false},
      {"IPA", "IPA P", true},  // a name before every longer name it begins
      {"IPA P", "IPA", false},
      {Sjis("ＡＢ"), Sjis("ａｃ"), true},  // full-width letters fold too
      {Sjis("Ω"), Sjis("α"), false},     // Greek: ω after α
      {Sjis("Я"), Sjis("б"), false},     // Cyrillic: я after б
      {Sjis("Ⅱ"), Sjis("ⅰ"), false},     // Roman numerals
      {Sjis("IPA Pゴシック"), Sjis("IPA P明朝"), true},
      {Sjis("IPA P明朝"), Sjis("IPAゴシック"), true},  // a blank before a letter
      {"", "a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FontListOrder(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// The list's search: the first item that begins with the text, from the
// item after `start`, wrapping round; without regard to case.
TEST(RecordFace, ListSearch) {
  const std::vector<std::string> list = {"Alpha", "Beta", "alphabet", "Gamma"};
  struct Case {
    int start;
    std::string text;
    int found;
  } cases[] = {
      {-1, "alpha", 0}, {0, "alpha", 2}, {2, "alpha", 0}, {1, "ALPHA", 2}, {0, "gam", 3},
      {0, "beta", 1},   {3, "b", 1},     {0, "", -1},     {0, "delta", -1}, {7, "alpha", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindListFace(list, c.start, c.text), c.found) << c.start << " " << c.text;
  EXPECT_EQ(FindListFace({}, 0, "a"), -1);
}

// The list: the installed Japanese families in its order, once each; the
// stroke font's entry last when a glyph set is loaded.
TEST(RecordFace, ListFaces) {
  const std::vector<std::string> faces = FontListFaces();
  ASSERT_FALSE(faces.empty());
  const auto families = std::find(faces.begin(), faces.end(), kStrokeFontFace);
  EXPECT_TRUE(families == faces.end() || families + 1 == faces.end());
  EXPECT_TRUE(std::is_sorted(faces.begin(), families, FontListOrder));
  EXPECT_EQ(std::adjacent_find(faces.begin(), families), families);
  EXPECT_NE(std::find(faces.begin(), families, Sjis("IPA Pゴシック")), families);
}

// The list is the installed families': which is first, and which item a
// search from after it finds, is asked of the list. (Under CTest the
// installed fonts are the tests' own, tests/test_fonts.cmake: the IPA
// families alone.)
TEST(RecordFace, TheFaceARecordDrawsWith) {
  const std::vector<std::string> list = FontListFaces();
  ASSERT_FALSE(list.empty());
  const std::string first = list.front();
  // The first item after the first that begins with "IPA": with the tests'
  // fonts, listed as IPA Pゴシック, IPA P明朝, IPAゴシック, IPA明朝, it is
  // IPA P明朝.
  std::string ipaAfterFirst;
  for (std::size_t i = 1; i < list.size() && ipaAfterFirst.empty(); ++i)
    if (list[i].starts_with("IPA")) ipaAfterFirst = list[i];
  ASSERT_FALSE(ipaAfterFirst.empty()) << "the IPA fonts are not installed";
  // A face that is not installed and has no substitute is drawn with
  // fontconfig's best match for it, a listed family (with the tests' fonts
  // and Debian's rules, IPA Gothic).
  std::string bestMatch;
  for (const std::string& listed : list)
    if (listed != kStrokeFontFace && plat::MatchFace(listed).path == plat::MatchFace("No Such Face").path) bestMatch = listed;
  ASSERT_TRUE(bestMatch.starts_with("IPA")) << bestMatch;
  struct Case {
    const char* what;
    std::string face;
    std::string drawn;
  } cases[] = {
      {"no face: as ＭＳ Ｐゴシック", "", Sjis("IPA Pゴシック")},
      {"a face not installed", "No Such Face", bestMatch},
      {"a Windows face not installed: its substitute", Sjis("ＭＳ Ｐゴシック"), Sjis("IPA Pゴシック")},
      {"a listed face", Sjis("IPA明朝"), Sjis("IPA明朝")},
      {"the list's first", first, first},
      {"the start of a listed name, any case", Sjis("ipaゴ"), Sjis("IPAゴシック")},
      {"the search begins after the first item", "IPA", ipaAfterFirst},
      {"another name of a listed family", "IPAGothic", Sjis("IPAゴシック")},
      {"another name, in capitals", "IPAMINCHO", Sjis("IPA明朝")},
      {"the stroke font", kStrokeFontFace, kStrokeFontFace},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordFace(c.face, list), c.drawn) << c.what;
  // A face that does not cover Japanese is not listed: the list's first.
  EXPECT_EQ(RecordFace("DejaVu Sans", list), first);
  // A name in another case is its item, not a longer one it begins.
  EXPECT_EQ(RecordFace("foo", {"Foo", "Foo Mono"}), "Foo");
  EXPECT_EQ(RecordFace("FOO MONO", {"Foo", "Foo Mono"}), "Foo Mono");
  // Without a list nothing is chosen.
  EXPECT_EQ(RecordFace("No Such Face", {}), "No Such Face");
  EXPECT_EQ(RecordFace("", {}), "");
  // A list without the stroke font's entry keeps it all the same.
  std::vector<std::string> families = list;
  families.erase(std::remove(families.begin(), families.end(), kStrokeFontFace), families.end());
  EXPECT_EQ(RecordFace(kStrokeFontFace, families), kStrokeFontFace);
}

// Windows faces that are not installed are drawn with their metric-
// compatible substitutes, by their Japanese and their Latin names, wherever
// the substitute stands in the list (a machine with more fonts lists other
// families first).
TEST(RecordFace, WindowsFacesAreDrawnWithTheirSubstitutes) {
  std::vector<std::string> list = FontListFaces();
  list.erase(std::remove(list.begin(), list.end(), kStrokeFontFace), list.end());
  ASSERT_NE(std::find(list.begin(), list.end(), Sjis("IPA P明朝")), list.end()) << "the IPA fonts are not installed";
  // Reversed: IPA Pゴシック, the tests' first family, comes last; and first
  // a name that is not installed, which stands for no font.
  std::reverse(list.begin(), list.end());
  list.insert(list.begin(), "Droid Sans Fallback");
  struct Case {
    std::string face, drawn;
  } cases[] = {
      {Sjis("ＭＳ Ｐゴシック"), Sjis("IPA Pゴシック")}, {"MS PGothic", Sjis("IPA Pゴシック")},
      {Sjis("ＭＳ ゴシック"), Sjis("IPAゴシック")},     {"MS Gothic", Sjis("IPAゴシック")},
      {Sjis("ＭＳ Ｐ明朝"), Sjis("IPA P明朝")},        {"MS PMincho", Sjis("IPA P明朝")},
      {Sjis("ＭＳ 明朝"), Sjis("IPA明朝")},            {"MS Mincho", Sjis("IPA明朝")},
      {"", Sjis("IPA Pゴシック")},  // a record that names no face
  };
  for (const Case& c : cases) EXPECT_EQ(RecordFace(c.face, list), c.drawn) << c.face;
}

}  // namespace
