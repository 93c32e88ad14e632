#include "platform/font.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/dc.h"
#include "platform/font_bytes.h"
#include "platform/font_file.h"
#include "test_util.h"
#include "tests/font_files.h"

namespace {

using plat::Font;
using plat::LOGFONT;
using testutil::Sjis;

TEST(Font, PointFontHasTheCharacterHeightOfItsSize) {
  struct Case {
    int tenths, dpi, ppem;
  } cases[] = {
      {200, 96, 27},   // 26.67 rounds up
      {90, 96, 12},
      {720, 96, 96},
      {200, 120, 33},  // 33.3
      {-200, 96, 27},  // the sign is ignored
  };
  for (const Case& c : cases) {
    plat::SetScreenDpiY(c.dpi);
    Font f;
    ASSERT_TRUE(f.CreatePointFont(c.tenths, "IPAPGothic"));
    EXPECT_EQ(f.instance()->pixelHeight(), c.ppem) << c.tenths << " at " << c.dpi;
    LOGFONT lf;
    ASSERT_TRUE(f.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -c.ppem);
    EXPECT_EQ(lf.lfCharSet, plat::DEFAULT_CHARSET);
  }
  plat::SetScreenDpiY(96);
}

TEST(Font, FacesAreMatchedAndFallBackToJapanese) {
  struct Case {
    std::string face;
    const char* family;  // the family the font must have, or null: any Japanese font
  } cases[] = {
      {"IPAPGothic", "IPAPGothic"},
      {Sjis("IPA P明朝"), "IPAPMincho"},           // the Japanese name of a family
      {"ipagothic", "IPAGothic"},                   // case does not matter
      {Sjis("ＭＳ Ｐゴシック"), nullptr},            // not installed here
      {Sjis("TT-JTCウインR4"), nullptr},
      {"No Such Face At All", nullptr},
      {"DejaVu Serif Condensed Imaginary", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    Font f;
    ASSERT_TRUE(f.CreatePointFont(200, c.face)) << c.face;
    const plat::FontInstance* inst = f.instance();
    ASSERT_NE(inst, nullptr);
    if (c.family) {
      EXPECT_EQ(inst->familyName(), c.family);
    } else {
      EXPECT_EQ(inst->metrics().tmCharSet, plat::SHIFTJIS_CHARSET) << c.face << " -> "
                                                                  << inst->familyName();
    }
  }
}

TEST(Font, SameFaceAndSizeGiveTheSameFont) {
  Font a, b, c;
  ASSERT_TRUE(a.CreatePointFont(200, Sjis("ＭＳ Ｐゴシック")));
  ASSERT_TRUE(b.CreatePointFont(200, Sjis("ＭＳ Ｐゴシック")));
  ASSERT_TRUE(c.CreatePointFont(210, Sjis("ＭＳ Ｐゴシック")));
  EXPECT_EQ(a.instance(), b.instance());
  EXPECT_NE(a.instance(), c.instance());
}

// Instances are per thread; those of one font made on two threads share
// their id, the key of what is made from their glyphs (render/glyph_runs.h),
// so that one thread's glyphs serve the other. Another size, another
// rendering, or the file's bytes read again give another id.
TEST(Font, InstancesOfOneFontShareTheirIdAcrossThreads) {
  const std::string face = Sjis("ＭＳ Ｐゴシック");
  Font here, larger, gray;
  ASSERT_TRUE(here.CreatePointFont(200, face));
  ASSERT_TRUE(larger.CreatePointFont(210, face));
  plat::GlyphRendering grayscale;
  grayscale.target = plat::GlyphRendering::Target::kGray;
  ASSERT_TRUE(gray.CreatePointFont(200, face, grayscale));
  EXPECT_NE(larger.instance()->id(), here.instance()->id());
  EXPECT_NE(gray.instance()->id(), here.instance()->id());
  const auto onAnotherThread = [&] {
    std::uint64_t id = 0;
    const plat::FontInstance* instance = nullptr;
    std::thread other([&] {
      Font there;
      if (!there.CreatePointFont(200, face)) return;
      instance = there.instance();
      id = there.instance()->id();
    });
    other.join();
    EXPECT_NE(instance, here.instance()) << "an instance of another thread's";
    return id;
  };
  EXPECT_EQ(onAnotherThread(), here.instance()->id());
  // The bytes read again, as a font file rewritten is: other glyphs may come.
  const std::string path = here.instance()->filePath();
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  plat::KeepFontBytes(path, plat::MakeFontBytes(std::move(bytes)));
  EXPECT_NE(onAnotherThread(), here.instance()->id());
  plat::ForgetFontBytes(path);
}

TEST(Font, FaceNameIsCutTo31Bytes) {
  Font f;
  const std::string longFace(40, 'x');
  ASSERT_TRUE(f.CreatePointFont(100, longFace));
  LOGFONT lf;
  ASSERT_TRUE(f.GetLogFont(&lf));
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'x'));
}

// Families whose names pass 31 bytes were left out of the font list. A
// fontconfig setup of the test's own gives an installed font such a name.
TEST(Font, FamiliesWithLongNamesAreListedCutAndFoundAgain) {
  char* real = realpath(plat::MatchFace("IPAGothic").path.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string file = real;
  std::free(real);
  const std::string folder = file.substr(0, file.rfind('/'));
  char cacheTemplate[] = "/tmp/satin-fontconfig-XXXXXX";
  ASSERT_NE(mkdtemp(cacheTemplate), nullptr);
  const std::string cache = cacheTemplate;
  const std::string longName = "とても長い名前の試験用ゴシック体フォントファミリー";  // 50 bytes in cp932
  const std::string xml = "<fontconfig><dir>" + folder + "</dir><cachedir>" + cache +
                          "</cachedir><match target=\"scan\"><test name=\"family\"><string>"
                          "IPAゴシック</string></test><edit name=\"family\" mode=\"assign\"><string>" +
                          longName + "</string></edit></match></fontconfig>";
  FcConfig* config = FcConfigCreate();
  ASSERT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
  ASSERT_TRUE(FcConfigBuildFonts(config));
  FcConfig* previous = FcConfigReference(nullptr);
  FcConfigSetCurrent(config);

  const std::vector<std::string> names = plat::EnumJapaneseFamilies();
  // Cut before the character that would pass the 31st byte: 15 characters.
  const std::string cut = Sjis("とても長い名前の試験用ゴシック");
  EXPECT_NE(std::find(names.begin(), names.end(), cut), names.end());
  for (const std::string& name : names) EXPECT_LE(name.size(), 31u) << name;
  // The list's name, and one a face name cuts at its 31st byte (in the middle
  // of a character), lead back to the font.
  EXPECT_EQ(plat::MatchFace(cut).path, file);
  EXPECT_EQ(plat::MatchFace(Sjis(longName.c_str()).substr(0, 31)).path, file);
  Font f;
  ASSERT_TRUE(f.CreatePointFont(200, Sjis(longName.c_str())));
  EXPECT_EQ(f.instance()->familyName(), "IPAGothic");

  FcConfigSetCurrent(previous);
  FcConfigDestroy(previous);
  FcConfigDestroy(config);
  std::filesystem::remove_all(cache);
}

TEST(Font, OutOfRangeSizesAreLimited) {
  struct Case {
    int height, ppem;
  } cases[] = {
      {0, plat::kDefaultCharHeight},
      {-1, 1},
      {INT_MIN, plat::kMaxCharHeight},
      {-100000, plat::kMaxCharHeight},
      {INT_MAX, plat::kMaxCharHeight},
  };
  for (const Case& c : cases) {
    LOGFONT lf;
    lf.lfHeight = c.height;
    lf.SetFaceName("IPAGothic");
    Font f;
    ASSERT_TRUE(f.CreateFontIndirect(lf)) << c.height;
    EXPECT_EQ(f.instance()->pixelHeight(), c.ppem) << c.height;
  }
  Font huge;
  EXPECT_TRUE(huge.CreatePointFont(INT_MAX, "IPAGothic"));
  EXPECT_EQ(huge.instance()->pixelHeight(), plat::kMaxCharHeight);
}

TEST(Font, PositiveHeightIsTheCellHeight) {
  LOGFONT lf;
  lf.lfHeight = 40;
  lf.SetFaceName("IPAGothic");
  Font f;
  ASSERT_TRUE(f.CreateFontIndirect(lf));
  EXPECT_NEAR(f.instance()->metrics().tmHeight, 40, 1);
}

// The oversampling renderers rely on a font k times as high measuring about
// k times as large: each advance is rounded to whole pixels, so the width may
// drift by up to half a pixel per character at the small size.
TEST(Font, ExtentScalesWithTheSize) {
  const std::string text = std::string("The quick brown fox いろはにほへと 漢字");
  const int chars = 30;
  plat::MemoryDC dc;
  Font base;
  ASSERT_TRUE(base.CreatePointFont(200, "IPAPGothic"));
  dc.SelectFont(base);
  const plat::SIZE one = dc.GetTextExtent(text);
  ASSERT_GT(one.cx, 0);
  for (int k : {2, 4, 8, 16, 64}) {
    LOGFONT lf;
    base.GetLogFont(&lf);
    lf.lfHeight *= k;
    Font big;
    ASSERT_TRUE(big.CreateFontIndirect(lf));
    dc.SelectFont(big);
    const plat::SIZE ext = dc.GetTextExtent(text);
    EXPECT_NEAR(ext.cx, k * one.cx, k * chars / 2 + k) << "factor " << k;
    EXPECT_NEAR(ext.cy, k * one.cy, 2 * k) << "factor " << k;
  }
}

TEST(Font, ExtentHeightIsTheLineHeightWhateverTheString) {
  plat::MemoryDC dc;
  Font f;
  ASSERT_TRUE(f.CreatePointFont(200, "IPAPGothic"));
  dc.SelectFont(f);
  plat::TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  for (const std::string& s : {std::string(), std::string("."), std::string("gjpqy"),
                               std::string("漢")})
    EXPECT_EQ(dc.GetTextExtent(s).cy, tm.tmHeight) << s;
  EXPECT_EQ(dc.GetTextExtent("").cx, 0);
}

}  // namespace

namespace {

// A face without Latin letters takes them from the default Japanese font, so
// that no text turns into boxes. The tests' fonts all have Latin letters:
// the face is DejaVu Sans without them, opened as a font file; and Droid
// Sans Fallback where it is installed (it is not among the tests' fonts).
TEST(Font, MissingCharactersComeFromTheDefaultJapaneseFont) {
  plat::Font ipa;
  ASSERT_TRUE(ipa.CreatePointFont(200, ""));
  plat::MemoryDC dc;
  dc.SelectFont(ipa);
  const int fromTheDefault = dc.GetTextExtent("Satin").cx;
  ASSERT_GT(fromTheDefault, 0);

  const fontfiles::Bytes sans = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
  ASSERT_FALSE(sans.empty()) << "DejaVu Sans is not installed";
  const std::string path =
      (std::filesystem::temp_directory_path() / ("satin-no-latin-" + std::to_string(getpid()) + ".ttf")).string();
  ASSERT_TRUE(fontfiles::Write(path, fontfiles::WithoutCharacters(fontfiles::Renamed(sans, "DejaVu", "Sateen"),
                                                                  U'A', U'z')));
  ASSERT_EQ(plat::AddFontFile(path), plat::FontFileProblem::kNone);
  plat::Font latinless;
  ASSERT_TRUE(latinless.CreatePointFont(200, "Sateen Sans"));
  EXPECT_EQ(latinless.instance()->familyName(), "Sateen Sans");
  dc.SelectFont(latinless);
  EXPECT_EQ(dc.GetTextExtent("Satin").cx, fromTheDefault);
  // Its digits are its own.
  const int digits = dc.GetTextExtent("0123456789").cx;
  dc.SelectFont(ipa);
  EXPECT_NE(digits, dc.GetTextExtent("0123456789").cx);
  plat::ForgetFontFiles();
  std::filesystem::remove(path);

  // Where a test's fonts are the machine's.
  plat::Font droid;
  ASSERT_TRUE(droid.CreatePointFont(200, "Droid Sans Fallback"));
  if (droid.instance()->familyName() != "Droid Sans Fallback") return;
  dc.SelectFont(droid);
  EXPECT_EQ(dc.GetTextExtent("Satin").cx, fromTheDefault);
}

}  // namespace

namespace {

// Large glyphs rendered from their outlines, several on two threads at
// once, are the bits FreeType renders for them, over faces, sizes and
// characters of every kind (a missing one from the default Japanese font).
TEST(Font, OutlinesRenderTheGlyphsBits) {
  const char* faces[] = {"IPAGothic", "IPAPMincho", "DejaVu Serif"};
  const int sizes[] = {257, 1500, 3333, 6144, 12000};
  const char32_t characters[] = {U'A', U'g', U'@', U'W', U' ', U'\u3044', U'\u6F22', U'\u9B31', U'\u3002', U'\uFF37'};
  for (const char* face : faces) {
    for (const int ppem : sizes) {
      LOGFONT lf;
      lf.lfHeight = -ppem;
      lf.SetFaceName(face);
      Font font;
      ASSERT_TRUE(font.CreateFontIndirect(lf));
      const plat::FontInstance& f = *font.instance();
      std::vector<std::unique_ptr<plat::OutlineGlyph>> outlines;
      for (const char32_t c : characters) {
        outlines.push_back(f.RenderOutline(c));
        ASSERT_NE(outlines.back(), nullptr) << face << " " << ppem << " U+" << std::hex << static_cast<unsigned>(c);
      }
      std::vector<std::vector<std::uint8_t>> bits(outlines.size());
      std::atomic<std::size_t> next{0};
      std::atomic<bool> failed{false};
      auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < outlines.size();) {
          const plat::FontInstance::Glyph& g = outlines[i]->glyph();
          bits[i].assign(static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.pitch), 0);
          if (!outlines[i]->Render(bits[i].data())) failed = true;
        }
      };
      std::thread helper(work);
      work();
      helper.join();
      EXPECT_FALSE(failed);
      for (std::size_t i = 0; i < outlines.size(); ++i) {
        SCOPED_TRACE(testing::Message() << face << " " << ppem << " U+" << std::hex
                                        << static_cast<unsigned>(characters[i]));
        const plat::FontInstance::Glyph whole = f.Render(characters[i]);
        const plat::FontInstance::Glyph& g = outlines[i]->glyph();
        ASSERT_EQ(std::tie(g.left, g.top, g.width, g.rows, g.pitch, g.advance),
                  std::tie(whole.left, whole.top, whole.width, whole.rows, whole.pitch, whole.advance));
        ASSERT_NE(whole.bits, nullptr);
        EXPECT_TRUE(std::equal(bits[i].begin(), bits[i].end(), whole.bits));
      }
    }
  }
}

// Glyphs Render keeps (fonts of at most kCacheLimit pixels) and control
// characters have no outline to render apart.
TEST(Font, SmallGlyphsAndControlCharactersHaveNoOutline) {
  Font small, large;
  LOGFONT lf;
  lf.SetFaceName("IPAGothic");
  lf.lfHeight = -plat::FontInstance::kCacheLimit;
  ASSERT_TRUE(small.CreateFontIndirect(lf));
  lf.lfHeight = -6144;
  ASSERT_TRUE(large.CreateFontIndirect(lf));
  EXPECT_EQ(small.instance()->RenderOutline(U'\u6F22'), nullptr);
  EXPECT_EQ(large.instance()->RenderOutline(U'\n'), nullptr);
  EXPECT_NE(large.instance()->RenderOutline(U'\u6F22'), nullptr);
}

}  // namespace
