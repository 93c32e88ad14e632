#include "settings/option_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/cp932.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testutil::Sjis;

class OptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("satin-option-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Write(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(OptionFile, DefaultsAreThoseOfTheRecord) {
  const COptionItem r;
  EXPECT_EQ(r.m_strCaption, "");
  EXPECT_EQ(r.m_strFontFace, "");
  EXPECT_EQ(r.m_nFontSize, 200);
  EXPECT_EQ(r.m_clrText, 0u);
  EXPECT_EQ(r.m_clrBack, 16755373u);
  EXPECT_EQ(r.m_nAntiType, 3);
  EXPECT_EQ(r.m_nSikiiLevel, 147456);
  EXPECT_EQ(r.m_nRangeType, 0);
  EXPECT_EQ(r.m_nGraLevel, 10);
  EXPECT_EQ(r.m_nWinOptimize, 0);
  EXPECT_EQ(r.m_nAbstRange, 1);
  EXPECT_EQ(r.m_nAfterDraw, 1);
  EXPECT_EQ(r.m_nOverType, 2);
  EXPECT_EQ(r.m_nSfAntion, 1);
  EXPECT_EQ(r.m_nTtfAntion, 1);
  EXPECT_EQ(r.m_nLineLevel, 20);
}

TEST_F(OptionFile, WritesTheExampleByteForByte) {
  COptionItem r;
  r.m_strCaption = "abc";
  r.m_strFontFace = Sjis("ＭＳ Ｐゴシック");
  ASSERT_TRUE(SaveOptionFile(Path("option.dat"), r));
  const std::string expected =
      "<caption>=\"abc\"\r\n"
      "<fontface>=\"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E\"\r\n"
      "<font-size>=\"200\"\r\n"
      "<text-color>=\"0\"\r\n"
      "<back-color>=\"16755373\"\r\n"
      "<anti-type>=\"3\"\r\n"
      "<sikii-level>=\"147456\"\r\n"
      "<range-type>=\"0\"\r\n"
      "<gra-level>=\"10\"\r\n"
      "<win-optimize>=\"0\"\r\n"
      "<abst-range>=\"1\"\r\n"
      "<after-draw>=\"1\"\r\n"
      "<over-type>=\"2\"\r\n"
      "<line-level>=\"20\"\r\n";
  EXPECT_EQ(Read(Path("option.dat")), expected);
}

TEST_F(OptionFile, RoundTrips) {
  const COptionItem defaults;
  ASSERT_TRUE(SaveOptionFile(Path("a.dat"), defaults));
  COptionItem back;
  ASSERT_TRUE(LoadOptionFile(Path("a.dat"), back));
  EXPECT_EQ(back, defaults);

  // Every field changed; sf-antion and ttf-antion are never written, so they
  // keep what the record read into held.
  COptionItem changed;
  changed.m_strCaption = std::string("漢字とかな");
  changed.m_strFontFace = Sjis("IPA P明朝");
  changed.m_nFontSize = 720;
  changed.m_clrText = 0xFF000000u;  // the pickers' automatic marker
  changed.m_clrBack = 0x00123456;
  changed.m_nAntiType = 1;
  changed.m_nSikiiLevel = 0x48000;
  changed.m_nRangeType = 2;
  changed.m_nGraLevel = 3;
  changed.m_nWinOptimize = 1;
  changed.m_nAbstRange = 0;
  changed.m_nAfterDraw = 0;
  changed.m_nOverType = 5;
  changed.m_nSfAntion = 0;
  changed.m_nTtfAntion = 0;
  changed.m_nLineLevel = 32;
  ASSERT_TRUE(SaveOptionFile(Path("b.dat"), changed));
  EXPECT_NE(Read(Path("b.dat")).find("<text-color>=\"-16777216\"\r\n"), std::string::npos);
  COptionItem read;
  ASSERT_TRUE(LoadOptionFile(Path("b.dat"), read));
  COptionItem expected = changed;
  expected.m_nSfAntion = 1;
  expected.m_nTtfAntion = 1;
  EXPECT_EQ(read, expected);
}

// The style and the variation are written after the other keys, each only
// when it is set: a record without them writes the file it always wrote.
TEST_F(OptionFile, StyleAndVariationAreKeptWhenSet) {
  COptionItem styled;
  styled.m_strFontFace = "Inter";
  styled.m_strFontStyle = "Semi Bold Italic";
  styled.m_strVariation = "wght=650,slnt=-5.5";
  ASSERT_TRUE(SaveOptionFile(Path("styled.dat"), styled));
  const std::string text = Read(Path("styled.dat"));
  EXPECT_TRUE(text.ends_with("<line-level>=\"20\"\r\n<fontstyle>=\"Semi Bold Italic\"\r\n"
                             "<variation>=\"wght=650,slnt=-5.5\"\r\n"))
      << text;
  COptionItem back;
  ASSERT_TRUE(LoadOptionFile(Path("styled.dat"), back));
  EXPECT_EQ(back, styled);
  // Each alone.
  for (bool style : {true, false}) {
    COptionItem one;
    (style ? one.m_strFontStyle : one.m_strVariation) = style ? "Bold" : "wght=700";
    ASSERT_TRUE(SaveOptionFile(Path("one.dat"), one));
    const std::string written = Read(Path("one.dat"));
    EXPECT_EQ(written.find(style ? "<variation>" : "<fontstyle>"), std::string::npos) << written;
    COptionItem read;
    ASSERT_TRUE(LoadOptionFile(Path("one.dat"), read));
    EXPECT_EQ(read, one);
  }
  // Without them, no line of theirs, and a file of another record's keeps
  // what the record read into held, as every key does.
  ASSERT_TRUE(SaveOptionFile(Path("plain.dat"), COptionItem{}));
  EXPECT_EQ(Read(Path("plain.dat")).find("<fontstyle>"), std::string::npos);
  COptionItem over = styled;
  ASSERT_TRUE(LoadOptionFile(Path("plain.dat"), over));
  EXPECT_EQ(over.m_strFontStyle, styled.m_strFontStyle);
}

// One line each, read over a default record.
TEST_F(OptionFile, ReadingRules) {
  struct Case {
    const char* what;
    std::string file;
    COptionItem expected;
  };
  auto with = [](auto change) {
    COptionItem r;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"empty value leaves the field", "<font-size>=\"\"\r\n", COptionItem{}},
      {"abc gives 0", "<font-size>=\"abc\"\r\n", with([](COptionItem& r) { r.m_nFontSize = 0; })},
      {"150pt gives 150", "<font-size>=\"150pt\"", with([](COptionItem& r) { r.m_nFontSize = 150; })},
      {"leading blanks and sign", "<font-size>=\"  -42\"",
       with([](COptionItem& r) { r.m_nFontSize = -42; })},
      {"negative colour", "<back-color>=\"-16777216\"\n",
       with([](COptionItem& r) { r.m_clrBack = 0xFF000000u; })},
      {"blanks around the equals sign", "<font-size> = \"150\"\r\n", COptionItem{}},
      {"key in capitals", "<FONT-SIZE>=\"150\"\r\n", COptionItem{}},
      {"text around the key", "junk <anti-type>=\"1\" more junk\r\n",
       with([](COptionItem& r) { r.m_nAntiType = 1; })},
      {"last value wins", "<gra-level>=\"3\"\r\n<gra-level>=\"4\"\r\n",
       with([](COptionItem& r) { r.m_nGraLevel = 4; })},
      {"several keys on a line", "<gra-level>=\"3\"<over-type>=\"5\"",
       with([](COptionItem& r) { r.m_nGraLevel = 3; r.m_nOverType = 5; })},
      {"hand-written keys", "<sf-antion>=\"0\"\r\n<ttf-antion>=\"0\"\r\n",
       with([](COptionItem& r) { r.m_nSfAntion = 0; r.m_nTtfAntion = 0; })},
      {"caption cut at a double quote", "<caption>=\"say \"hi\"\"\r\n",
       with([](COptionItem& r) { r.m_strCaption = "say "; })},
      {"caption over several lines", "<caption>=\"one\r\r\ntwo\"\r\n",
       with([](COptionItem& r) { r.m_strCaption = "one\r\ntwo"; })},
      {"empty caption", "<caption>=\"\"\r\n", COptionItem{}},
      {"lone CR stays in the value", "<fontface>=\"a\rb\"\r\n",
       with([](COptionItem& r) { r.m_strFontFace = "a\rb"; })},
      {"no known key", "hello\r\n\r\n<unknown>=\"1\"\r\n", COptionItem{}},
      {"no line end at all", "<line-level>=\"7\"", with([](COptionItem& r) { r.m_nLineLevel = 7; })},
      {"prefix inside a two-byte character", "\x81<anti-type>=\"1\"", COptionItem{}},
      {"lone lead byte before the quote", "<fontface>=\"ab\x82\"\r\n", COptionItem{}},
      {"two-byte text before the key", Sjis("表") + "<anti-type>=\"2\"",
       with([](COptionItem& r) { r.m_nAntiType = 2; })},
      {"NUL ends the line's text", "<gra-level>=\"5\"\0<over-type>=\"1\"\r\n"s,
       with([](COptionItem& r) { r.m_nGraLevel = 5; })},
      {"beyond 32 bits saturates", "<font-size>=\"99999999999\"<range-type>=\"-99999999999\"",
       with([](COptionItem& r) { r.m_nFontSize = INT_MAX; r.m_nRangeType = INT_MIN; })},
      {"sikii-level in decimal", "<sikii-level>=\"4096\"",
       with([](COptionItem& r) { r.m_nSikiiLevel = 4096; })},
  };
  for (const Case& c : cases) {
    const std::string path = Write("case.dat", c.file);
    COptionItem r;
    EXPECT_TRUE(LoadOptionFile(path, r)) << c.what;
    EXPECT_EQ(r, c.expected) << c.what;
  }
}

// A caption of several lines was lost: its first line has no closing
// double quote, so it gave no value, and the lines after it carried no key.
// It now goes on over the following lines up to the first double quote.
// Read over a record whose caption is "old" and whose other fields are
// the defaults.
TEST_F(OptionFile, CaptionOverSeveralLines) {
  struct Case {
    const char* what;
    std::string file;
    std::string caption;
    int antiType = 3;  // a key after the caption, where the file has one
  };
  const Case cases[] = {
      {"CR CR LF, as written", "<caption>=\"one\r\r\ntwo\r\r\nthree\"\r\n<anti-type>=\"1\"\r\n",
       "one\r\ntwo\r\nthree", 1},
      {"CR LF", "<caption>=\"one\r\ntwo\"\r\n<anti-type>=\"1\"\r\n", "one\r\ntwo", 1},
      {"LF", "<caption>=\"one\ntwo\"\n<anti-type>=\"1\"\n", "one\r\ntwo", 1},
      {"breaks of each kind", "<caption>=\"a\nb\r\nc\r\r\nd\"", "a\r\nb\r\nc\r\nd"},
      {"empty lines inside", "<caption>=\"a\r\r\n\r\r\n\r\r\nb\"\r\n", "a\r\n\r\n\r\nb"},
      {"ends with a line break", "<caption>=\"a\r\r\n\"\r\n", "a\r\n"},
      {"starts with a line break", "<caption>=\"\r\r\nb\"\r\n", "\r\nb"},
      {"no line end after the quote", "<caption>=\"a\r\nb\"", "a\r\nb"},
      {"two-byte text", Sjis("<caption>=\"いろは\r\r\nにほへと\"\r\n"), "いろは\r\nにほへと"},
      {"a lone CR stays", "<caption>=\"a\rb\r\nc\rd\"\r\n", "a\rb\r\nc\rd"},
      {"never closed: the old caption stays", "<caption>=\"one\r\r\ntwo\r\r\n", "old"},
      {"never closed after a key", "<anti-type>=\"2\"\r\n<caption>=\"one\ntwo", "old", 2},
      {"a double quote inside still cuts", "<caption>=\"one\r\r\nsay \"hi\"\"\r\n<anti-type>=\"1\"",
       "one\r\nsay ", 1},
      {"closed by the next key's quote, which is read too",
       "<caption>=\"one\r\n<anti-type>=\"1\"\r\n", "one\r\n<anti-type>=", 1},
      {"keys after the quote on its line", "<caption>=\"a\r\nb\"<anti-type>=\"2\"", "a\r\nb", 2},
      {"a later caption wins", "<caption>=\"a\r\nb\"\r\n<caption>=\"c\"\r\n", "c"},
      {"a caption opened on the closing line", "<caption>=\"a\r\nb\"<caption>=\"c\r\nd\"", "c\r\nd"},
      {"one line stays one line", "<caption>=\"abc\"\r\n", "abc"},
      {"the text ends at a NUL byte", "<caption>=\"a\r\nb\0\"c\r\nd\"\r\n"s, "a\r\nb\r\nd"},
  };
  for (const Case& c : cases) {
    COptionItem r;
    r.m_strCaption = "old";
    EXPECT_TRUE(LoadOptionFile(Write("caption.dat", c.file), r)) << c.what;
    EXPECT_EQ(r.m_strCaption, c.caption) << c.what;
    EXPECT_EQ(r.m_nAntiType, c.antiType) << c.what;
    COptionItem others = r;
    others.m_strCaption.clear();
    COptionItem defaults;
    defaults.m_nAntiType = c.antiType;
    EXPECT_EQ(others, defaults) << c.what;
  }
}

// The writer keeps its format: the text box's CR LF are written as they are,
// and the caption comes back whole.
TEST_F(OptionFile, CaptionOfSeveralLinesRoundTrips) {
  for (const std::string& caption : {"one\r\ntwo"s, "\r\n"s, "a\r\n\r\nb\r\n"s, std::string("表\r\nソ\r\n")}) {
    COptionItem r;
    r.m_strCaption = caption;
    r.m_nLineLevel = 7;
    ASSERT_TRUE(SaveOptionFile(Path("lines.dat"), r));
    std::string written = plat::cp932::FromUtf8(caption);
    for (std::size_t i = 0; (i = written.find("\r\n", i)) != std::string::npos; i += 3) written.insert(i, "\r");
    EXPECT_EQ(Read(Path("lines.dat")).substr(0, 13 + written.size()), "<caption>=\"" + written + "\"\r") << caption;
    COptionItem back;
    ASSERT_TRUE(LoadOptionFile(Path("lines.dat"), back));
    EXPECT_EQ(back, r);
  }
}

TEST_F(OptionFile, KeysAbsentKeepWhatTheRecordHeld) {
  COptionItem r;
  r.m_strCaption = "kept";
  r.m_nOverType = 4;
  ASSERT_TRUE(LoadOptionFile(Write("x.dat", "<anti-type>=\"2\"\r\n"), r));
  EXPECT_EQ(r.m_strCaption, "kept");
  EXPECT_EQ(r.m_nOverType, 4);
  EXPECT_EQ(r.m_nAntiType, 2);
}

TEST_F(OptionFile, FailuresChangeNothing) {
  COptionItem r;
  r.m_nAntiType = 2;
  const COptionItem before = r;
  EXPECT_FALSE(LoadOptionFile("", r));
  EXPECT_FALSE(LoadOptionFile(Path("missing.dat"), r));
  EXPECT_FALSE(LoadOptionFile(dir_.string(), r));  // a folder opens but cannot be read
  EXPECT_EQ(r, before);
  EXPECT_FALSE(SaveOptionFile("", r));
  EXPECT_FALSE(SaveOptionFile(Path("no/such/folder/x.dat"), r));
}

// Runs `check` where file permissions bind: as the user nobody when the
// tests run as root (root may write anywhere), else in this process. The
// result is check's: 0 for success, else the number of the step that failed.
int AsUnprivileged(const std::function<int()>& check) {
  if (geteuid() != 0) return check();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(check());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 101;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

// Saving over a writable file in a folder that takes no new file once
// failed, because the temporary file could not be made beside it: the file
// is now written in place.
// Loading a named pipe that nobody wrote to never returned: the open waited
// for a writer. It is refused at once, like every other file that is not a
// regular one. The load runs in a child that an alarm ends should it wait.
TEST_F(OptionFile, LoadRefusesAPipeWithoutWaiting) {
  const std::string fifo = Path("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    COptionItem r;
    std::string why;
    const bool loaded = LoadOptionFile(fifo, r, &why);
    _exit(!loaded && why == "not a regular file" && r == COptionItem{} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST_F(OptionFile, SaveReplacesAWritableFileInAFolderThatTakesNoNewFile) {
  const std::string old = "<anti-type>=\"1\"\r\n";
  const std::string writable = Write("writable.dat", old);
  const std::string readOnly = Write("read-only.dat", old);
  fs::permissions(writable, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Root's folder is closed to nobody; our own we close to ourselves.
  if (geteuid() != 0) fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  COptionItem record;
  record.m_strCaption = "in place";
  const int failedStep = AsUnprivileged([&] {
    if (!SaveOptionFile(writable, record)) return 1;
    COptionItem back;
    if (!LoadOptionFile(writable, back) || back.m_strCaption != "in place" || back.m_nAntiType != 3) return 2;
    if (SaveOptionFile(readOnly, record)) return 3;  // neither way works: false
    if (Read(readOnly) != old) return 4;
    if (SaveOptionFile(Path("new.dat"), record)) return 5;  // nothing new can be made
    return 0;
  });
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(failedStep, 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);  // no temporary file left, no new file
}

TEST_F(OptionFile, SaveNeverDestroysThePreviousFile) {
  const std::string path = Write("keep.dat", "<anti-type>=\"1\"\r\n");
  // A write that fails half way (the file size limit stops it after 100
  // bytes): the target stays as it was.
  {
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveOptionFile(path, COptionItem{});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read(path), "<anti-type>=\"1\"\r\n");
  }
  // What is not a regular file is never replaced.
  const std::string fifo = Path("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SaveOptionFile(fifo, COptionItem{}));
  EXPECT_FALSE(SaveOptionFile(dir_.string(), COptionItem{}));
  EXPECT_TRUE(fs::is_fifo(fifo));
  fs::remove(fifo);
  // Saving over a file replaces it whole and leaves no temporary file.
  ASSERT_TRUE(SaveOptionFile(path, COptionItem{}));
  COptionItem r;
  r.m_nAntiType = 1;
  ASSERT_TRUE(LoadOptionFile(path, r));
  EXPECT_EQ(r.m_nAntiType, 3);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(OptionFile, SavingThroughALinkKeepsTheLink) {
  const std::string real = Write("real.dat", "old");
  const std::string link = Path("link.dat");
  fs::create_symlink(real, link);
  ASSERT_TRUE(SaveOptionFile(link, COptionItem{}));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(Read(real).find("<caption>"), std::string::npos);
}

// A name near the longest a folder takes could not be saved: the temporary
// file's name beside it, longer by eight bytes, was refused.
TEST_F(OptionFile, SavesUnderTheLongestNames) {
  for (std::size_t length : {200, 247, 248, 255}) {
    const std::string path = (dir_ / std::string(length, 'n')).string();
    COptionItem record;
    record.m_strCaption = "long name";
    EXPECT_TRUE(SaveOptionFile(path, record)) << length;
    COptionItem back;
    EXPECT_TRUE(LoadOptionFile(path, back)) << length;
    EXPECT_EQ(back.m_strCaption, "long name") << length;
    fs::remove(path);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Files of any bytes load without crashing and stay within their bounds.
TEST_F(OptionFile, MalformedFilesLoad) {
  std::vector<std::string> files = {
      std::string(1 << 22, 'x') + "<anti-type>=\"1\"",  // one line of 4 MiB
      std::string("<caption>=\"") + std::string(1 << 20, '\x82'),
      "<caption>=\"\x82",                                  // lone lead byte at the end
      "\0\0\0<anti-type>=\"1\"\0"s,
      "<over-type>=\"40\"\r\n<font-size>=\"-2147483648\"\r\n<back-color>=\"4294967295\"",
      "<",
      "<caption>=",
      "\"\"\"\"<<<>>>===",
  };
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<line-level>=\"" + std::to_string(i) + "\"\r\n";
  files.push_back(many);
  std::mt19937 rng(1234);
  for (int k = 0; k < 50; ++k) {
    std::string random(static_cast<std::size_t>(rng() % 4096), '\0');
    for (char& c : random) c = static_cast<char>(rng());
    // Seed some real prefixes into the noise.
    random.insert(random.size() / 2, "<caption>=\"");
    files.push_back(random);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    COptionItem r;
    EXPECT_TRUE(LoadOptionFile(Write("bad.dat", files[i]), r)) << "file " << i;
  }
  COptionItem r;
  ASSERT_TRUE(LoadOptionFile(Write("many.dat", many), r));
  EXPECT_EQ(r.m_nLineLevel, 4999);
}

TEST(ParseDecimal, AsTheRunTimeReadsNumbers) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0}, {"42", 42}, {"-42", -42}, {"+7", 7}, {" \t\n12", 12}, {"12ab", 12},
      {"abc", 0}, {"", 0}, {"-", 0}, {"- 5", 0}, {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
      {"4294967295", INT_MAX}, {"000000000000000000000017", 17},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(FormatOptionLine, BothForms) {
  EXPECT_EQ(FormatOptionLine("caption", "a\r\nb"), "<caption>=\"a\r\nb\"\n");
  EXPECT_EQ(FormatOptionLine("font-size", -5), "<font-size>=\"-5\"\n");
  EXPECT_EQ(GetOptionValue("caption", "<caption>=\"x\""), "x");
  EXPECT_EQ(GetOptionValue("caption", "<caption>=\"x"), "");
}

TEST(ModuleDirectory, IsTheFolderOfTheProgram) {
  const std::string dir = GetModuleDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::exists(dir + "satin_core_tests"));
}

}  // namespace

namespace {

// Sets an environment variable for one scope (unset for nullptr) and puts
// back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

// An installed program's folder is not the user's: its option file lives in
// the user's configuration unless one lies beside the program.
TEST_F(OptionFile, DefaultFileBesideTheProgramOrInTheUsersConfiguration) {
  const std::string bare = Path("bin-bare") + "/", kept = Path("bin-kept") + "/";
  fs::create_directories(bare);
  fs::create_directories(kept);
  Write("bin-kept/option.dat", "<anti-type>=\"1\"");
  struct Case {
    std::string program;
    const char* configHome;
    const char* home;
    std::string expected;
  } cases[] = {
      {kept, "/cfg", "/home/u", kept + "option.dat"},         // beside the program first
      {bare, "/cfg", "/home/u", "/cfg/satin/option.dat"},
      {bare, "/cfg/", "/home/u", "/cfg/satin/option.dat"},
      {bare, nullptr, "/home/u", "/home/u/.config/satin/option.dat"},
      {bare, "", "/home/u/", "/home/u/.config/satin/option.dat"},
      {bare, "relative/cfg", "/home/u", "/home/u/.config/satin/option.dat"},  // not absolute: ignored
      {Path("bin-bare"), "/cfg", "/home/u", "/cfg/satin/option.dat"},  // no trailing separator
  };
  for (const Case& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultOptionFilePath(c.program), c.expected)
        << c.program << " XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)");
  }
}
