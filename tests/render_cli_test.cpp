// satin-render run as a user runs it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/dialog_units.h"
#include "render/contact_sheet.h"
#include "render/coverage_score.h"
#include "render/sheet_view.h"
#include "res/waterproof_dialog.h"
#include "settings/apply_option.h"
#include "strokefont/glyph_set.h"
#include "tests/font_files.h"
#include "waterproof/wave_proof.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string err;
};

Outcome Render(const std::string& args) {
  const fs::path err = fs::temp_directory_path() / ("satin-render-err-" + std::to_string(getpid()));
  const std::string command = std::string(SATIN_RENDER) + " " + args + " 2>" + err.string();
  const int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(err);
  return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("satin-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(RenderCli, ExitCodes) {
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"--help", 0},
      {"--version", 0},
      {"-o " + Path("a.png"), 0},
      {"-o " + Path("a.ppm") + " --set anti-type=1 --set win-optimize=1", 0},
      {"-o " + Path("a.png") + " --set colour=1", 2},          // unknown key
      {"-o " + Path("a.png") + " --set font-size=12x", 2},     // malformed number
      {"-o " + Path("a.png") + " --set font-size", 2},
      {"-o " + Path("a.png") + " --size 10", 2},               // malformed size
      {"-o " + Path("a.png") + " --size 0x5", 2},
      {"-o " + Path("a.png") + " --dpi abc", 2},
      {"-o " + Path("a.gif"), 2},                              // unknown format
      {"", 2},                                                 // no output
      {"--bogus -o " + Path("a.png"), 2},
      {"--option " + Path("missing.dat") + " -o " + Path("a.png"), 1},
      {"-o " + Path("no/such/folder/a.png"), 1},
      {"-o " + Path("b.png") + " --save-option " + Path("no/such/x.dat"), 1},
      {"--size=10x10 -o" + Path("c.png"), 0},                   // -oFILE, --key=value
      {"--font-size 300 --caption=abc --output=" + Path("c.png"), 0},
      {"--format=ppm -o " + Path("c.out"), 0},
      {"-o " + Path("c.png") + " -- " + Path("missing.dat"), 1},  // the operand is an option file
      {"-o " + Path("c.png") + " --s 1", 2},                    // ambiguous
      {"-o " + Path("c.png") + " a.dat b.dat", 2},
      {"-o " + Path("c.png") + " --format gif", 2},
      {"-o", 2},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    }
  }
}

TEST_F(RenderCli, WritesTheDisplayAndTheOptionFile) {
  {
    std::ofstream(Path("in.dat"), std::ios::binary) << "<anti-type>=\"2\"\r\n<font-size>=\"300\"\r\n";
  }
  const Outcome r = Render("--option " + Path("in.dat") + " --set font-size=250 --set 'caption=a\nb'" +
                       " --size 120x50 --save-option " + Path("out.dat") + " -o " + Path("d.ppm"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream ppm(Path("d.ppm"), std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  ppm >> magic >> w >> h >> max;
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(max, 255);
  std::ifstream opt(Path("out.dat"), std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(opt)), {});
  EXPECT_NE(saved.find("<caption>=\"a\r\r\nb\"\r\n"), std::string::npos);  // CR LF in the text box
  EXPECT_NE(saved.find("<anti-type>=\"2\""), std::string::npos);          // from the file
  EXPECT_NE(saved.find("<font-size>=\"250\""), std::string::npos);        // --set comes after
}

// TYPE III at 64x and 72 points, a 40-character line: drawn within 100 MB.
TEST_F(RenderCli, Factor64At72PointsStaysSmall) {
  const Outcome r = Render("--set over-type=5 --set font-size=720 --set win-optimize=1"
                       " --set 'caption=The quick brown fox jumps over the dogs!' -o " +
                       Path("big.png"));
  ASSERT_EQ(r.status, 0) << r.err;
#ifndef SATIN_SANITIZED  // the sanitizers' own bookkeeping is not satin's memory
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak KiB";  // ru_maxrss is in KiB
#endif
  EXPECT_GT(fs::file_size(Path("big.png")), 1000u);
}

// Hostile values that once hung, aborted or drew wrongly.
TEST_F(RenderCli, HostileInput) {
  {
    // abst-range saturates to 2^31 - 1 passes: they stop once a pass changes nothing.
    std::ofstream(Path("passes.dat"), std::ios::binary)
        << "<caption>=\"a\"<anti-type>=\"0\"<abst-range>=\"9999999999\"\r\n";
    // A file far larger than any option file (sparse, so it costs no disk).
    std::ofstream(Path("huge.dat"), std::ios::binary).close();
    fs::resize_file(Path("huge.dat"), 17 * 1024 * 1024);
  }
  struct Case {
    std::string args;
    int status;
    const char* says;  // on standard error
  } cases[] = {
      // anti-type 0 is no type of the dialog's: said so, and drawn plain.
      // The file's passes are those satin starts with, one, unless given.
      {"--option " + Path("passes.dat") + " --set ttf-antion=1 --set abst-range=2147483647", 0,
       "anti-type=0 is not a value the dialog offers (1 to 5): the text is drawn plain"},
      {"--option " + Path("passes.dat") + " --set ttf-antion=1 --set anti-type=3 --set abst-range=2147483647", 0, ""},
      {"--option " + Path("passes.dat") + " --set ttf-antion=1 --set anti-type=1 --set win-optimize=1"
       " --set abst-range=2147483647", 0, ""},
      {"--option /dev/zero", 1, "not a regular file"},
      {"--option " + dir_.string(), 1, "Is a directory"},
      {"--option " + Path("huge.dat"), 1, "larger than"},
      {"--option " + Path("missing.dat"), 1, "No such file or directory"},
      {"--size 16384x16384", 2, "at most"},
      {"--size 16385x10", 2, "at most"},
      // Oversampled text beyond what the platform rasterises is not drawn, and said so.
      {"--set ttf-antion=1 --set anti-type=3 --set over-type=5 --set font-size=20000", 0, "not drawn"},
      {"--set ttf-antion=1 --set anti-type=3 --set over-type=5 --set font-size=720 --dpi 2400", 0, "not drawn"},
      {"--set ttf-antion=1 --set anti-type=3 --set over-type=5 --set font-size=720", 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args + " -o " + Path("h.png"));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (*c.says) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, "") << c.args;
    }
  }
}

// The waterfall at 64x from 6 and from 65 points: every line and label is
// text of up to 4,608 points, drawn within 100 MB.
TEST_F(RenderCli, Factor64WaterfallStaysSmall) {
  for (const char* start : {"6", "65"})
    for (const char* path : {"0", "1"}) {
      const Outcome r = Render(std::string("--waterfall ") + start + " --set over-type=5 --set win-optimize=" +
                               path + " --set 'caption=The quick brown fox jumps over the lazy dog 0123456789' -o " +
                               Path("w64.png"));
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_GT(fs::file_size(Path("w64.png")), 1000u);
    }
#ifndef SATIN_SANITIZED  // the sanitizers' own bookkeeping is not satin's memory
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak KiB";  // ru_maxrss is in KiB
#endif
}

// A binary PPM as pixels 0x00RRGGBB.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

Image ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Image img;
  int max = 0;
  in >> magic >> img.width >> img.height >> max;
  in.get();
  std::vector<char> rgb(static_cast<std::size_t>(img.width) * img.height * 3);
  in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));
  if (magic != "P6" || max != 255 || !in) return Image{};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    img.pixels.push_back(std::uint32_t{static_cast<unsigned char>(rgb[i])} << 16 |
                         std::uint32_t{static_cast<unsigned char>(rgb[i + 1])} << 8 |
                         static_cast<unsigned char>(rgb[i + 2]));
  return img;
}

TEST_F(RenderCli, WaterfallStartSizes) {
  struct Case {
    std::string start;
    int status;
  } cases[] = {{"6", 0}, {"72", 0}, {"5", 2}, {"73", 2}, {"0", 2}, {"6.5", 2}, {"abc", 2},
               {"-7", 2}, {"", 2}, {"99999999999999999999", 2}};
  for (const Case& c : cases) {
    const Outcome r = Render("--waterfall '" + c.start + "' -o " + Path("w.png"));
    EXPECT_EQ(r.status, c.status) << c.start << "\n" << r.err;
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.start << ": " << r.err;
    }
  }
  EXPECT_EQ(Render("-o " + Path("w.png") + " --waterfall").status, 2);  // no value
}

// The WaterProof view as the dialog shows it: the caption's first line from
// the start size, at the view's size in its dialog unless --size says
// otherwise.
TEST_F(RenderCli, WaterfallIsTheViewOfTheDialog) {
  const plat::DialogBaseUnits units = plat::MeasureDialogBaseUnits(
      res::kWaterProofDialogFont, res::kWaterProofDialogFontPoints * 10);
  const plat::RECT view = plat::DialogUnitsToPixels(units, plat::RECT{8, 22, 8 + 209, 22 + 113});
  struct Case {
    std::string args;
    int width, height, start;
  } cases[] = {
      {"--waterfall 9 --set ttf-antion=1 --set over-type=1 --set win-optimize=1", view.Width(), view.Height(), 90},
      {"--waterfall 20 --set ttf-antion=1 --set anti-type=1 --size 200x90", 200, 90, 200},
      {"--waterfall 72 --set ttf-antion=0 --dpi 120", view.Width(), view.Height(), 720},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args + " --set 'caption=first\nsecond' --set fontface=IPAPGothic -o " +
                             Path("w.ppm"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = ReadPpm(Path("w.ppm"));
    ASSERT_EQ(img.width, c.width) << c.args;
    ASSERT_EQ(img.height, c.height) << c.args;

    // The same view rendered here.
    COptionItem rec;
    rec.m_strCaption = "first";
    rec.m_strFontFace = "IPAPGothic";
    if (c.args.find("over-type=1") != std::string::npos) rec.m_nOverType = 1;
    if (c.args.find("win-optimize=1") != std::string::npos) rec.m_nWinOptimize = 1;
    if (c.args.find("anti-type=1") != std::string::npos) rec.m_nAntiType = 1;
    if (c.args.find("ttf-antion=0") != std::string::npos) rec.m_nTtfAntion = 0;
    if (c.args.find("--dpi 120") != std::string::npos) plat::SetScreenDpiY(120);
    CWaveProof proof;
    ASSERT_TRUE(proof.SetClientSize(c.width, c.height));
    proof.Show(WaterProofValues(rec, c.start));
    plat::SetScreenDpiY(96);
    const plat::Bitmap& bm = *proof.backing();
    EXPECT_TRUE(std::equal(img.pixels.begin(), img.pixels.end(), bm.bits())) << c.args;
  }
}

}  // namespace

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(RenderCli, StandardOutput) {
  const std::string args = "--size 60x20 --caption=abc";
  ASSERT_EQ(Render(args + " -o " + Path("file.ppm")).status, 0);
  const Outcome ppm = Render(args + " -o - --format ppm >" + Path("out.ppm"));
  ASSERT_EQ(ppm.status, 0) << ppm.err;
  EXPECT_EQ(ReadAll(Path("out.ppm")), ReadAll(Path("file.ppm")));
  const Outcome png = Render(args + " -o - >" + Path("out.png"));  // PNG unless told otherwise
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(ReadAll(Path("out.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(ppm.err + png.err, "");
}

// The image goes to a temporary file beside the target, renamed over it
// when complete: a write that fails leaves the earlier file as it was and
// no stray file.
TEST_F(RenderCli, FailedWriteLeavesNoPartialFile) {
  {
    std::ofstream(Path("keep.ppm"), std::ios::binary) << "earlier";
  }
  // A file size limit of a few blocks: the 12 MB image cannot be written.
  const std::string big = "--size 2000x2000 --set win-optimize=1 -o " + Path("keep.ppm");
  const Outcome r = Render("--help >/dev/null; ulimit -f 4; " + std::string(SATIN_RENDER) + " " + big);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("satin-render: cannot write '" + Path("keep.ppm") + "': File too large"),
            std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(Path("keep.ppm")), "earlier");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"keep.ppm"});

  // A complete write replaces the file and keeps its permissions; a new file
  // gets those of the umask; a link stays a link.
  fs::permissions(Path("keep.ppm"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(Path("keep.ppm"), Path("link.ppm"));
  ASSERT_EQ(Render("--size 30x10 -o " + Path("link.ppm")).status, 0);
  EXPECT_TRUE(fs::is_symlink(Path("link.ppm")));
  EXPECT_EQ(ReadAll(Path("keep.ppm")).substr(0, 9), "P6\n30 10\n");
  EXPECT_EQ(fs::status(Path("keep.ppm")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Outcome masked = Render("--help >/dev/null; umask 027; " + std::string(SATIN_RENDER) +
                                " --size 30x10 -o " + Path("masked.ppm"));
  ASSERT_EQ(masked.status, 0) << masked.err;
  EXPECT_EQ(fs::status(Path("masked.ppm")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A pipe cannot be replaced by renaming: it is written as it is.
TEST_F(RenderCli, WritesIntoAPipe) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  // The reader gives up after a while, should satin-render never open the pipe.
  const Outcome r = Render("--size 30x10 --format ppm -o " + Path("pipe") + " & timeout 60 cat " +
                           Path("pipe") + " >" + Path("got.ppm") + "; wait $!");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::status(Path("pipe")).type(), fs::file_type::fifo);
  EXPECT_EQ(ReadAll(Path("got.ppm")).substr(0, 9), "P6\n30 10\n");
}

// A satin-render with no glyph set beside it or in its data folder says
// that the stroke font draws nothing.
TEST_F(RenderCli, StrokeFontWithoutAGlyphSetIsWarnedOf) {
  const fs::path alone = dir_ / "bin" / "satin-render";
  fs::create_directories(alone.parent_path());
  fs::copy_file(SATIN_RENDER, alone);
  const std::string command = alone.string() + " --fontface='*ストロークフォント*' --size 50x20 -o " +
                              Path("s.png") + " 2>" + Path("err.txt");
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(ReadAll(Path("err.txt")).find("the stroke font has no glyph set"), std::string::npos)
      << ReadAll(Path("err.txt"));
}

// Warnings go to standard error and leave the exit status alone.
TEST_F(RenderCli, Warnings) {
  struct Case {
    std::string args;
    const char* says;  // empty: no warning
  } cases[] = {
      {"--caption='abc いろは'", ""},
      // Any character is drawn: nothing to warn about.
      {"--caption='a\xC3\xBC b\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D'", ""},
      {"--caption=\"$(printf '\\303\\274%.0s' $(seq 20))\"", ""},
      {"--caption=\"$(printf 'a\\377b')\"", "--caption is not valid UTF-8: its bad bytes are drawn as U+FFFD\n"},
      {"--fontface=\"$(printf '\\300x')\"", "--fontface is not valid UTF-8"},
      {"--fontface=IPAGothic", ""},
      {"--fontface='No Such Face'", "the font 'No Such Face' is not installed; '"},
      {"--fontface='ＭＳ Ｐゴシック'", "the font 'ＭＳ Ｐゴシック' is not installed; 'IPAPGothic' is used instead"},
      {"--fontface='*ストロークフォント*'", ""},  // the build makes a glyph set
      {"--waterfall 6 --fontface='No Such Face'", "is not installed"},
      {"--ttf-antion=1 --anti-type=7", "anti-type=7 is not a value the dialog offers (1 to 5): the text is drawn plain"},
      {"--anti-type=7", "anti-type=7 is not a value the dialog offers (1 to 5): unused while ttf-antion is 0"},
      {"--ttf-antion=1 --over-type=9 --font-size=5000",
       "font-size=5000 is not a value the dialog offers (60 to 720 in steps of 10): TYPE III would draw it "
       "from a font too large to be made\nsatin-render: over-type=9 is not a value the dialog offers (0 to 5): "
       "TYPE III and the stroke font sample at 64x"},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args + " --size 100x30 -o " + Path("w.png"));
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
    if (*c.says) {
      EXPECT_NE(r.err.find(std::string("satin-render: ")), std::string::npos) << c.args;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, "") << c.args;
    }
  }
}

// --help says what the values mean.
TEST_F(RenderCli, HelpExplainsTheValues) {
  const Outcome r = Render("--help >" + Path("help.txt"));
  ASSERT_EQ(r.status, 0);
  const std::string help = ReadAll(Path("help.txt"));
  for (const char* text :
       {"caption=", "fontface=", "font-size=", "text-color=", "back-color=", "anti-type=", "sikii-level=",
        "range-type=", "gra-level=", "win-optimize=", "abst-range=", "after-draw=", "over-type=",
        "sf-antion=", "ttf-antion=", "line-level=", "0x00BBGGRR", "tenths of a point", "1 TYPE I",
        "5 64x", "--output=FILE", "standard output", "--score", "--sheet", "--sizes=LIST", "mae=",
        "off10=", "box=X,Y,W,H", "first line"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
}

// --score: one line of KEY=VALUE pairs, on standard output, or on standard
// error when the image goes to standard output; the same score as the
// display drawn here has against its ideal.
TEST_F(RenderCli, ScoreLine) {
  const std::string args = "--caption='いろはAbc' --fontface=IPAGothic --font-size=120 --ttf-antion=1 "
                           "--anti-type=3 --over-type=3 --size 300x60 --score";
  const Outcome file = Render(args + " -o " + Path("s.png") + " >" + Path("score.txt"));
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.err, "");
  const std::string line = ReadAll(Path("score.txt"));
  EXPECT_TRUE(std::regex_match(line, std::regex("mae=[0-9]+\\.[0-9]{3} off10=[01]\\.[0-9]{4} "
                                                "pixels=[0-9]+ box=[0-9]+,[0-9]+,[0-9]+,[0-9]+ "
                                                "em=[0-9]+\\.[0-9]{3} em-error=-?[0-9]+\\.[0-9]{4}\n")))
      << line;
  // TYPE III at 16x draws 12 points with a font of 256 pixels (16 at 96
  // dpi, the size asked for).
  EXPECT_NE(line.find(" em=16.000 em-error=0.0000\n"), std::string::npos) << line;

  const Outcome piped = Render(args + " -o - >" + Path("s2.png"));
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, line);
  EXPECT_EQ(ReadAll(Path("s2.png")), ReadAll(Path("s.png")));

  COptionItem option;
  option.m_strCaption = std::string("いろはAbc");
  option.m_strFontFace = "IPAGothic";
  option.m_nFontSize = 120;
  option.m_nOverType = 3;
  CAAStatic display;
  ASSERT_TRUE(display.PreSubclassWindow(300, 60));
  {
    plat::ClientDC dc(&display);
    dc.FillSolidRect(display.GetClientRect(), option.m_clrBack);
  }
  ApplyOptionToDisplay(option, display);
  const IdealText ideal = IdealImage(display, 300, 60);
  EXPECT_EQ(ScoreAgainst(*display.backing(), ideal).ToString() + "\n", line);
}

// A PNG's width and height, from its header.
std::pair<int, int> PngSize(const std::string& png) {
  auto at = [&](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
                            static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
  };
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  return {at(16), at(20)};
}

// --sheet: a PNG as large as the layout of the caption's first line at the
// sizes asked for, with every mode's row (the stroke font's too: the build
// makes a glyph set), and a score line per cell.
TEST_F(RenderCli, SheetOfTheFirstLine) {
  SetGlyphSetPath(SATIN_GLYPH_SET_FILE);  // the one satin-render finds beside itself
  ContactSheetContent content;
  content.title = "IPAGothic";
  content.text = std::string("いろはAbc");
  content.face = "IPAGothic";
  content.sizes = {9, 14};
  content.rows = SheetRows(false, true, 2);
  const ContactSheetLayout layout = LayoutContactSheet(content);

  for (const char* caption : {"いろはAbc", "いろはAbc\nA second line, longer than the first, is left out"}) {
    const Outcome r = Render(std::string("--sheet --sizes 9,14 --fontface=IPAGothic --score --caption='") + caption +
                             "' -o " + Path("sheet.png") + " >" + Path("scores.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(PngSize(ReadAll(Path("sheet.png"))), std::make_pair(static_cast<int>(layout.width),
                                                                  static_cast<int>(layout.height)));
    std::istringstream lines(ReadAll(Path("scores.txt")));
    std::vector<std::string> modes;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, std::regex("mode=([a-z0-9-]+) size=([0-9]+) mae=[0-9.]+ off10=[0-9.]+ "
                                                       "pixels=[0-9]+ box=[0-9,]+ em=[0-9.]+ em-error=-?[0-9.]+")))
          << line;
      modes.push_back(m[1].str() + "@" + m[2].str());
    }
    std::vector<std::string> expected;
    for (const char* mode : {"plain", "type1", "type2", "type3-2x", "type3-4x", "type3-8x", "type3-16x",
                             "type3-32x", "type3-64x", "freetype-gray", "freetype-lcd", "stroke-8x"})
      for (const char* size : {"9", "14"}) expected.push_back(std::string(mode) + "@" + size);
    EXPECT_EQ(modes, expected);
  }
  // The default sizes, to standard output: five columns.
  const Outcome out = Render("--sheet --caption=abc -o - >" + Path("default.png"));
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_GT(PngSize(ReadAll(Path("default.png"))).first, 5 * 40);
}

// What --sheet, --sizes and --score refuse: exit status 2 and one line
// naming the program.
TEST_F(RenderCli, SheetArgumentErrors) {
  std::string many = "9";
  for (int i = 0; i < 32; ++i) many += ",9";  // 33 sizes
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--sheet --sizes 5", "--sizes wants point sizes from 6 to 72"},
      {"--sheet --sizes 73", "--sizes wants"},
      {"--sheet --sizes 9,,12", "--sizes wants"},
      {"--sheet --sizes 9,", "--sizes wants"},
      {"--sheet --sizes ''", "--sizes wants"},
      {"--sheet --sizes 9,x", "--sizes wants"},
      {"--sheet --sizes 9.5", "--sizes wants"},
      {"--sheet --sizes " + many, "at most 32"},
      {"--sizes 12", "--sizes needs --sheet"},
      {"--sheet --waterfall 6", "--sheet does not go with --waterfall"},
      {"--score --waterfall 6", "--score does not go with --waterfall"},
      {"--sheet --size 100x100", "--size does not go with --sheet"},
      {"--sheet --sizes 72 --caption=" + std::string(400, 'M'), "the sheet would be"},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args + " -o " + Path("e.png"));
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("satin-render: ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("e.png")));
  // Valid lists: one size, the ends of the range, hexadecimal as elsewhere.
  for (const char* sizes : {"6", "72", "6,0x48"})
    EXPECT_EQ(Render(std::string("--sheet --caption=a --sizes ") + sizes + " -o " + Path("ok.png")).status, 0)
        << sizes;
}

// --zoom: the image magnified, each pixel a square (the grid from 6 on);
// with --sheet the displays of a sheet laid out as ZoomedLayout lays it.
// What it refuses: exit status 2 and one line.
TEST_F(RenderCli, ZoomMagnifiesTheImage) {
  const std::string args = "--caption=Ab --fontface=IPAGothic --size 40x20 --format ppm";
  ASSERT_EQ(Render(args + " -o " + Path("one.ppm")).status, 0);
  for (int zoom : {3, 6}) {
    ASSERT_EQ(Render(args + " --zoom " + std::to_string(zoom) + " -o " + Path("z.ppm")).status, 0);
    const Image one = ReadPpm(Path("one.ppm")), z = ReadPpm(Path("z.ppm"));
    ASSERT_EQ(z.width, 40 * zoom);
    ASSERT_EQ(z.height, 20 * zoom);
    for (int y = 0; y < z.height; ++y)
      for (int x = 0; x < z.width; ++x) {
        plat::Pixel p = one.pixels[static_cast<std::size_t>(y / zoom * 40 + x / zoom)];
        if (zoom >= 6 && (x % zoom == 0 || y % zoom == 0)) p = plat::BlendColor(p, 0x7F7F7F, 64);
        ASSERT_EQ(z.pixels[static_cast<std::size_t>(y * z.width + x)], p) << zoom << ": " << x << "," << y;
      }
  }
  SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
  ContactSheetContent content;
  content.title = "IPAGothic";
  content.text = "Ab";
  content.face = "IPAGothic";
  content.sizes = {9};
  content.rows = SheetRows(false, true, 2);
  const ContactSheetLayout layout = LayoutContactSheet(content);
  ASSERT_EQ(Render("--sheet --sizes 9 --caption=Ab --fontface=IPAGothic --zoom 4 -o " + Path("s.png")).status, 0);
  EXPECT_EQ(PngSize(ReadAll(Path("s.png"))),
            std::make_pair(static_cast<int>(layout.columnWidth[0] * 4 + 2), static_cast<int>(layout.height + static_cast<std::int64_t>(content.rows.size()) * 3 * layout.displayHeight)));
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--zoom 0", "--zoom wants a whole number from 1 to 16"},
      {"--zoom 17", "--zoom wants"},
      {"--zoom x", "--zoom wants"},
      {"--size 2000x100 --zoom 9", "magnified 9 times would be 18000x900"},
      {"--sheet --sizes 72,72,72 --zoom 16", "--zoom"},
      {"--waterfall 9 --difference", "--difference does not go with --waterfall"},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(c.args + " -o " + Path("e.png"));
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("e.png")));
}

// --difference: each channel the rendering's difference from the ideal,
// so that over the score's box its mean is the mae printed beside it, for
// the display and for each cell of a sheet, in satin's own colours.
TEST_F(RenderCli, DifferenceAveragesToTheMae) {
  // The sum of every channel of a box of an image, against a score line's
  // mae over that box: sum / (3 pixels), to 3 decimals.
  const auto check = [](const Image& img, int left, int top, const std::string& line) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("mae=([0-9.]+) .*box=([0-9]+),([0-9]+),([0-9]+),([0-9]+)"))) << line;
    const int bx = std::stoi(m[2]) + left, by = std::stoi(m[3]) + top, bw = std::stoi(m[4]), bh = std::stoi(m[5]);
    std::int64_t sum = 0;
    for (int y = by; y < by + bh; ++y)
      for (int x = bx; x < bx + bw; ++x) {
        const std::uint32_t p = img.pixels[static_cast<std::size_t>(y * img.width + x)];
        sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
      }
    const std::int64_t n = 3 * std::int64_t{bw} * bh;
    const std::int64_t q = (2 * sum * 1000 + n) / (2 * n);  // rounded half up, as the score prints it
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(q / 1000), static_cast<long long>(q % 1000));
    EXPECT_EQ(m[1].str(), text) << line;
    EXPECT_GT(sum, 0) << line;
  };
  for (const char* mode : {"--ttf-antion=0", "--ttf-antion=1 --anti-type=1", "--ttf-antion=1 --over-type=0"}) {
    const Outcome r = Render(std::string("--caption='いろはAbc' --fontface=IPAGothic --font-size=130 ") + mode +
                             " --size 300x60 --difference --score --format ppm -o " + Path("d.ppm") + " >" + Path("d.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    check(ReadPpm(Path("d.ppm")), 0, 0, ReadAll(Path("d.txt")));
  }
  SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
  ContactSheetContent content;
  content.title = "IPAGothic";
  content.text = std::string("いろはAbc");
  content.face = "IPAGothic";
  content.sizes = {9, 14};
  content.rows = SheetRows(false, true, 2);
  const ContactSheetLayout layout = LayoutContactSheet(content);
  const Outcome r = Render("--sheet --sizes 9,14 --caption='いろはAbc' --fontface=IPAGothic --difference --score --format ppm -o " +
                           Path("s.ppm") + " >" + Path("s.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Image sheet = ReadPpm(Path("s.ppm"));
  ASSERT_EQ(sheet.width, layout.width);
  std::istringstream lines(ReadAll(Path("s.txt")));
  std::size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    const plat::RECT d = layout.Display(i / 2, i % 2);
    check(sheet, d.left, d.top, line);
  }
  EXPECT_EQ(i, content.rows.size() * 2);
}

}  // namespace

namespace {

// Font files given with --font-file: DejaVu Sans copied into the test's
// folder and renamed "Sateen Sans", a family no installed font carries.
class RenderFontFile : public RenderCli {
 protected:
  void SetUp() override {
    RenderCli::SetUp();
    sans_ = fontfiles::Read(fontfiles::InstalledFile("DejaVu Sans"));
    if (sans_.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    sateen_ = Put("sateen.ttf", fontfiles::Renamed(sans_, "DejaVu", "Sateen"));
  }
  std::string Put(const char* name, const fontfiles::Bytes& bytes) const {
    EXPECT_TRUE(fontfiles::Write(Path(name), bytes));
    return Path(name);
  }
  fontfiles::Bytes sans_;
  std::string sateen_;
};

// The font the font-file fuzzer found (tests/data/font_file_oom.ttf): its
// glyphs are tens of thousands of pixels at every size. Each kind of image
// is drawn with it within 300 MB (the plain display took 657 MB and the
// waterfall gigabytes while every glyph was rendered, and kept, whole).
TEST_F(RenderCli, TheFoundFontOfEnormousGlyphsDrawsEveryImageWithin300MB) {
  const std::string font = std::string("--font-file ") + SATIN_TEST_DATA + "/font_file_oom.ttf --fontface=Sat";
  const char* images[] = {
      "--ttf-antion=0",
      "--ttf-antion=0 --font-size=60",
      "--ttf-antion=0 --font-size=720",
      "--anti-type=1",
      "--anti-type=2 --range-type=2 --win-optimize=1",
      "--anti-type=3 --over-type=0 --font-size=60",
      "--anti-type=3 --over-type=2",
      "--anti-type=3 --over-type=5 --font-size=720",
      "--anti-type=3 --over-type=5 --win-optimize=1",
      "--ttf-antion=0 --score",
      "--anti-type=3 --score",
      "--waterfall 6 --ttf-antion=0",
      "--waterfall 6 --anti-type=1",
      "--waterfall 6 --anti-type=3 --over-type=5",
      "--sheet --sizes 6 --caption=g --score",
      "--fontface='*ストロークフォント*' --waterfall 6",
  };
  for (const char* image : images) {
    // A limit on the address space would be AddressSanitizer's own
    // terabytes of shadow: the sanitizer build draws without one.
#ifdef SATIN_SANITIZED
    const std::string limit;
#else
    const std::string limit = "ulimit -v " + std::to_string(300 * 1024) + " && ";
#endif
    const std::string command = limit + SATIN_RENDER + " " + font + " --caption=AgWfi " + image + " -o " +
                                Path("oom.png") + " >/dev/null 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << image << ": " << raw;
  }
#ifndef SATIN_SANITIZED  // the sanitizers' own bookkeeping is not satin's memory
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 300 * 1024) << "peak KiB";  // ru_maxrss is in KiB
#endif
}

// Every kind of image draws with the file's face: no warning, and other
// pixels than the stand-in for a face that is not there.
TEST_F(RenderFontFile, DrawsInEveryMode) {
  const char* modes[] = {
      "--ttf-antion=0",
      "--ttf-antion=1 --anti-type=1",
      "--ttf-antion=1 --anti-type=2",
      "--ttf-antion=1 --anti-type=3 --over-type=2",
      "--ttf-antion=1 --anti-type=3 --score >/dev/null",
      "--waterfall 9",
      "--sheet --sizes 9,16",
  };
  for (const char* mode : modes) {
    const std::string args = std::string(mode) + " --fontface='Sateen Sans' --caption='Satin Wave'";
    const Outcome own = Render("--font-file " + sateen_ + " " + args + " -o " + Path("own.ppm"));
    ASSERT_EQ(own.status, 0) << mode << "\n" << own.err;
    EXPECT_EQ(own.err.find("not installed"), std::string::npos) << mode << ": " << own.err;
    const Outcome stand = Render(args + " -o " + Path("stand-in.ppm"));
    ASSERT_EQ(stand.status, 0) << mode << "\n" << stand.err;
    EXPECT_NE(stand.err.find("the font 'Sateen Sans' is not installed"), std::string::npos) << mode;
    const Image a = ReadPpm(Path("own.ppm")), b = ReadPpm(Path("stand-in.ppm"));
    ASSERT_FALSE(a.pixels.empty()) << mode;
    EXPECT_NE(a.pixels, b.pixels) << mode;
  }
}

// DejaVu Sans's own file draws as the renamed copy does: the file's face is
// the one drawn, not merely another one. (Installed, DejaVu Sans is not in
// the font list, which holds faces covering Japanese: it too comes by its
// file.)
TEST_F(RenderFontFile, DrawsAsTheFontItCameFrom) {
  const std::string args = " --caption='Satin Wave' --ttf-antion=1 --anti-type=3 -o ";
  ASSERT_EQ(Render("--font-file " + sateen_ + " --fontface='Sateen Sans'" + args + Path("own.ppm")).status, 0);
  const Outcome installed = Render("--font-file '" + fontfiles::InstalledFile("DejaVu Sans") + "' --fontface='DejaVu Sans'" +
                                   args + Path("installed.ppm"));
  ASSERT_EQ(installed.status, 0);
  EXPECT_EQ(installed.err, "");
  EXPECT_EQ(ReadPpm(Path("own.ppm")).pixels, ReadPpm(Path("installed.ppm")).pixels);
}

// A file that cannot be used: exit status 2, one line naming the file and
// the reason, and no image.
TEST_F(RenderFontFile, BadFilesEndTheRunWithTheirReason) {
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {Path("none.ttf"), "there is no such file"},
      {dir_.string(), "it is a folder"},
      {Put("empty.ttf", {}), "the file is empty"},
      {Put("text.ttf", fontfiles::Bytes{'a', 'b', 'c', '\n'}), "it is not a font file"},
      {Put("cut.ttf", fontfiles::Bytes(sans_.begin(), sans_.begin() + static_cast<long>(sans_.size() / 3))),
       "the font is damaged or cut short"},
      {Put("nocmap.ttf", fontfiles::WithoutTable(fontfiles::WithoutTable(sans_, "cmap"), "post")), "no usable character map"},
      {"/dev/null", "it is not a regular file"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"", "--waterfall 9", "--sheet"}) {
      const Outcome r = Render("--font-file " + sateen_ + " --font-file '" + c.path + "' " + mode +
                               " --fontface='Sateen Sans' -o " + Path("bad.png"));
      EXPECT_EQ(r.status, 2) << c.path << " " << mode << "\n" << r.err;
      EXPECT_EQ(r.err.rfind("satin-render: cannot use font file '" + c.path + "': ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.path << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_FALSE(fs::exists(Path("bad.png"))) << c.path;
    }
  }
  EXPECT_EQ(Render("--font-file= -o " + Path("bad.png")).status, 2);
}

// As root every file is readable: the run is then another user's.
TEST_F(RenderFontFile, UnreadableFile) {
  const std::string locked = Put("locked.ttf", sans_);
  fs::permissions(locked, fs::perms::none);
  fs::permissions(dir_, fs::perms::all);
  const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  if (!user.empty() && std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0)
    GTEST_SKIP() << "cannot run as another user";
  const fs::path err = dir_ / "err.txt";
  const int raw = std::system(
      (user + SATIN_RENDER + " --font-file " + locked + " -o " + Path("bad.png") + " 2>" + err.string()).c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_EQ(ReadAll(err.string()),
            "satin-render: cannot use font file '" + locked + "': it cannot be read: Permission denied\n");
  EXPECT_FALSE(fs::exists(Path("bad.png")));
}

// An option file keeps the family's name; without the font file a later
// run warns that the face is replaced, as for any face that is not there.
TEST_F(RenderFontFile, OptionFileKeepsTheFamilyName) {
  ASSERT_EQ(Render("--font-file " + sateen_ + " --fontface='Sateen Sans' --save-option " + Path("o.dat") + " -o " +
                   Path("a.png"))
                .status,
            0);
  EXPECT_NE(ReadAll(Path("o.dat")).find("<fontface>=\"Sateen Sans\""), std::string::npos);
  const Outcome later = Render(Path("o.dat") + " -o " + Path("b.png"));
  EXPECT_EQ(later.status, 0);
  EXPECT_NE(later.err.find("the font 'Sateen Sans' is not installed; '"), std::string::npos) << later.err;
  const Outcome again = Render("--font-file=" + sateen_ + " " + Path("o.dat") + " -o " + Path("c.png"));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
}

// A variable font's style and axes on the command line: a named instance
// draws as its coordinates, bad values are drawn as the nearest the face
// has with a warning, and --list-faces tells the styles and axes.
TEST_F(RenderCli, StylesAndVariations) {
  const std::string inter = " --font-file " SATIN_TEST_DATA "/inter-variable-subset.ttf --fontface=Inter --caption=Satin ";
  ASSERT_EQ(Render(inter + "--fontstyle='Bold Italic' -o " + Path("named.ppm")).status, 0);
  const Outcome coordinates = Render(inter + "--variation=wght=700,slnt=-10 --save-option=" + Path("v.dat") + " -o " + Path("coordinates.ppm"));
  ASSERT_EQ(coordinates.status, 0);
  EXPECT_EQ(coordinates.err, "");
  EXPECT_EQ(ReadPpm(Path("named.ppm")).pixels, ReadPpm(Path("coordinates.ppm")).pixels);
  EXPECT_NE(ReadAll(Path("v.dat")).find("<variation>=\"wght=700,slnt=-10\"\r\n"), std::string::npos);
  ASSERT_EQ(Render(inter + "-o " + Path("regular.ppm")).status, 0);
  EXPECT_NE(ReadPpm(Path("regular.ppm")).pixels, ReadPpm(Path("named.ppm")).pixels);

  struct Case {
    std::string args;
    int status;
    std::vector<std::string> says;
  } cases[] = {
      {"--variation=wght=1200", 0, {"variation: wght=1200 is outside the axis's range, 100 to 900: 900 is drawn"}},
      {"--variation=wdth=80", 0, {"'Inter' has no axis 'wdth' (its axes: wght, slnt); it is left out"}},
      {"--fontstyle=Hairline", 0, {"fontstyle=Hairline is not a style of 'Inter' (Thin, "}},
      {"--fontstyle=Heavy", 0, {"fontstyle=Heavy is not a style of 'Inter'", "'Black' is drawn instead"}},
      {"--variation=wght", 2, {"'wght' is not TAG=VALUE for variation"}},
      {"--set variation=wght=1e3", 2, {"'wght=1e3' is not TAG=VALUE for variation"}},
  };
  for (const Case& c : cases) {
    const Outcome r = Render(inter + c.args + " -o " + Path("c.png"));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    for (const std::string& says : c.says) EXPECT_NE(r.err.find(says), std::string::npos) << c.args << ": " << r.err;
  }
  // Beyond the range, drawn at its end.
  ASSERT_EQ(Render(inter + "--variation=wght=1200 -o " + Path("beyond.ppm")).status, 0);
  ASSERT_EQ(Render(inter + "--fontstyle=Black -o " + Path("black.ppm")).status, 0);
  EXPECT_EQ(ReadPpm(Path("beyond.ppm")).pixels, ReadPpm(Path("black.ppm")).pixels);

  // The list: a line for each style, tab-separated, the axes of the face.
  const fs::path list = dir_ / "faces.txt";
  const int raw = std::system((std::string(SATIN_RENDER) + " --font-file " SATIN_TEST_DATA "/inter-variable-subset.ttf --list-faces >" +
                               list.string() + " 2>" + Path("notes.txt")).c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const std::string faces = ReadAll(list.string());
  EXPECT_NE(faces.find("Inter\tBold Italic\t" SATIN_TEST_DATA "/inter-variable-subset.ttf\t917504\twght=100:400:900,slnt=-10:0:0\n"),
            std::string::npos)
      << faces;
  EXPECT_NE(faces.find(plat::cp932::ToUtf8(plat::cp932::FromUtf8("IPA Pゴシック")) + "\tRegular\t"), std::string::npos) << faces;
  EXPECT_EQ(std::count(faces.begin(), faces.end(), '\n'), 18 + 4) << faces;  // Inter's 18, the four IPA families
  EXPECT_EQ(ReadAll(Path("notes.txt")), "");
  // More styles than are listed: a note.
  const int many = std::system((std::string(SATIN_RENDER) + " --font-file " SATIN_TEST_DATA "/many-instances.ttf --list-faces >" +
                                list.string() + " 2>" + Path("notes.txt")).c_str());
  ASSERT_TRUE(WIFEXITED(many) && WEXITSTATUS(many) == 0);
  EXPECT_EQ(ReadAll(Path("notes.txt")), "satin-render: 'Inter' has 300 styles; the first 256 are listed\n");
  EXPECT_EQ(Render("--list-faces " + Path("v.dat")).status, 2);
}

}  // namespace
