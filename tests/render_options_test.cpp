// satin-render's command line as the parser reads it.
#include "cli/render_options.h"
#include "cli/value_warnings.h"

#include <gtest/gtest.h>

#include <tuple>

#include <string>
#include <variant>
#include <vector>

#include "platform/cp932.h"
#include "render/display_settings.h"

namespace {

using Args = std::vector<std::string>;

// Builds the argc and argv a program's main would get and hands them to the parser. The arguments
// come by value because argv needs writable characters, and the local strings keep them alive
// until the parser returns.
std::variant<RenderOptions, RenderArgumentError> Parse(Args args) {
  // The program name takes slot 0, as in a real command line. It must go in before any pointer is
  // taken: inserting into the vector moves the strings and would leave earlier pointers dangling.
  args.insert(args.begin(), "satin-render");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is in argv but not in argc, which is args.size(). For {"-o", "a.png"} argc is
  // 3 and argv[3] is null.
  argv.push_back(nullptr);
  return ParseRenderArguments(static_cast<int>(args.size()), argv.data());
}

// Labels a failed expectation with the arguments that led to it. The brackets keep empty arguments
// visible: {"-o", ""} becomes "[-o] [] ".
std::string Join(const Args& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "] ";
  return s;
}

// What a parse gave, in words, so that two parses compare as text.
std::string Describe(const std::variant<RenderOptions, RenderArgumentError>& r) {
  // The error is looked for first, since std::get on a variant holding the other type throws.
  // Callers can thus pass any result, and use this as the message of a failed assertion.
  if (const auto* e = std::get_if<RenderArgumentError>(&r))
    return "error " + std::to_string(e->status) + ": " + e->message;
  const RenderOptions& o = std::get<RenderOptions>(r);
  // An absent option file prints as none and an empty name as [], so the two stay apart. The
  // action prints as its enum number. Font files are not part of this text, so parses that differ
  // only in them compare equal here; the FontFiles test compares that list itself.
  std::string s = "action " + std::to_string(static_cast<int>(o.action)) + " option-file " +
                  (o.optionFile ? "[" + *o.optionFile + "]" : "none") + " output [" + o.output +
                  "] " + (o.format == ImageFormat::kPng ? "png" : "ppm") + " size " +
                  std::to_string(o.width) + "x" + std::to_string(o.height) + " dpi " +
                  std::to_string(o.dpi) + " waterfall " + std::to_string(o.waterfall) + " save [" +
                  o.saveOption + "] stroke [" + o.strokeFont + "]";
  // Settings print in the order the parser stored them, repeats included, so a change of order
  // shows as a difference.
  for (const RenderSetting& set : o.settings) s += " " + set.key + "=" + set.value;
  return s;
}

// The same request in every form the command line takes.
TEST(RenderArguments, ConventionalForms) {
  // The literals join into one string, which must match Describe to the letter. It names font-size
  // before caption, so each form below has to give them in that order.
  const std::string expected =
      "action 0 option-file [in.dat] output [out.png] png size 120x50 dpi 120 waterfall 0 save [] "
      "stroke [] font-size=300 caption=a";
  // Between them the forms cover separate and joined values, the short option with its value
  // attached, --set against a key's own option, and the option file as an option, as an operand
  // and after --. In --set=font-size=300 the first equals sign ends the option name and the second
  // splits key from value.
  const Args forms[] = {
      {"--option", "in.dat", "--size", "120x50", "--dpi", "120", "--set", "font-size=300", "--set",
       "caption=a", "-o", "out.png"},
      {"--option=in.dat", "--size=120x50", "--dpi=120", "--set=font-size=300", "--caption=a",
       "-oout.png"},
      {"--font-size", "300", "--caption", "a", "--output", "out.png", "--size=120x50", "--dpi=120",
       "in.dat"},
      {"in.dat", "--output=out.png", "--siz=120x50", "--dp", "120", "--font-s=300",
       "--cap=a"},  // abbreviations
      {"-o", "out.png", "--size", "120x50", "--dpi", "120", "--font-size=300", "--caption=a", "--",
       "in.dat"},
  };
  for (const Args& args : forms) EXPECT_EQ(Describe(Parse(args)), expected) << Join(args);
}

TEST(RenderArguments, OutputAndFormat) {
  // An empty output marks a row whose parse must fail; its format is then never looked at. The
  // other rows show the order of choice: --format first, then the file's ending in either case,
  // and png for standard output given as a dash.
  struct Case {
    Args args;
    std::string output;
    ImageFormat format;
  } cases[] = {
      {{"-o", "-"}, "-", ImageFormat::kPng},
      {{"-o-"}, "-", ImageFormat::kPng},
      {{"-o", "-", "--format", "ppm"}, "-", ImageFormat::kPpm},
      {{"-o", "a.PPM"}, "a.PPM", ImageFormat::kPpm},
      {{"-o", "a.png", "--format=ppm"}, "a.png", ImageFormat::kPpm},  // --format wins
      {{"-o", "picture", "--format=png"}, "picture", ImageFormat::kPng},
      {{"--", "in.dat", "-o", "x.png"}, "", ImageFormat::kPng},  // after --, -o is an operand
      {{"-o", "x.png", "--", "-odd.dat"}, "x.png", ImageFormat::kPng},
  };
  for (const Case& c : cases) {
    const auto r = Parse(c.args);
    // In the row that begins with -- all three later arguments are operands, so no output file is
    // named and the parse has to be an error.
    if (c.output.empty()) {
      EXPECT_TRUE(std::holds_alternative<RenderArgumentError>(r)) << Join(c.args);
      continue;
    }
    // This has to be an ASSERT: it leaves the test before std::get would throw on an error result.
    ASSERT_TRUE(std::holds_alternative<RenderOptions>(r)) << Join(c.args) << Describe(r);
    const RenderOptions& o = std::get<RenderOptions>(r);
    EXPECT_EQ(o.output, c.output) << Join(c.args);
    EXPECT_EQ(o.format, c.format) << Join(c.args);
  }
  // The loop checks only output and format, so the operand that looks like an option is parsed
  // once more to see that it arrives whole as the option file.
  const auto dash = Parse({"-o", "x.png", "--", "-odd.dat"});
  EXPECT_EQ(std::get<RenderOptions>(dash).optionFile, "-odd.dat");
}

// Arguments take effect from left to right, and the first one that settles the outcome ends the
// parse. So -h hides the bad option after it, while a bad option hides a later --help. None of
// these lines names an output file, so help and version do not ask for one.
TEST(RenderArguments, HelpAndVersionAsTheyCome) {
  EXPECT_EQ(std::get<RenderOptions>(Parse({"--help"})).action, RenderOptions::Action::kHelp);
  EXPECT_EQ(std::get<RenderOptions>(Parse({"-h", "--bogus"})).action, RenderOptions::Action::kHelp);
  EXPECT_EQ(std::get<RenderOptions>(Parse({"--version"})).action, RenderOptions::Action::kVersion);
  EXPECT_TRUE(std::holds_alternative<RenderArgumentError>(Parse({"--bogus", "--help"})));
}

// Every mistake is exit status 2 with a message that says what is wrong.
TEST(RenderArguments, Mistakes) {
  // The text in says is a fragment to be found in the message, not the whole of it. A row may
  // therefore quote just the start of a list of candidates. Several rows sit at a limit:
  // 3000000000 is above 2147483647, 0x1FFFFFFFF needs 33 bits, and 16385 is one more than 16384.
  struct Case {
    Args args;
    const char* says;
  } cases[] = {
      {{}, "no output file"},
      {{"-o", ""}, "no output file"},
      {{"-o"}, "option '-o' needs a value"},
      {{"-o", "a.png", "--dpi"}, "option '--dpi' needs a value"},
      {{"-o", "a.png", "-q"}, "unknown option '-q'"},
      {{"-o", "a.png", "--bogus=1"}, "unknown option '--bogus'"},
      {{"-o", "a.png", "--s", "x"}, "'--s' is ambiguous: --set, --size"},
      {{"-o", "a.png", "--font=IPAGothic"}, "ambiguous: --fontface, --font-size"},
      {{"--help=yes"}, "'--help' takes no value"},
      {{"--vers=1"}, "'--version' takes no value"},
      {{"-o", "a.gif"}, "must end in .png or .ppm"},
      {{"-o", "a.png", "--format=gif"}, "--format wants png or ppm"},
      {{"-o", "a.png", "--set", "font-size"}, "--set wants KEY=VALUE"},
      {{"-o", "a.png", "--set", "=3"}, "--set wants KEY=VALUE"},
      {{"-o", "a.png", "--set", "colour=1"}, "unknown key 'colour'"},
      {{"-o", "a.png", "--font-size=12x"}, "'12x' is not a number for font-size"},
      {{"-o", "a.png", "--set", "anti-type=3000000000"}, "not a number for anti-type"},
      {{"-o", "a.png", "--text-color=-0x1"}, "not a number for text-color"},
      {{"-o", "a.png", "--back-color=0x1FFFFFFFF"}, "not a number for back-color"},
      {{"-o", "a.png", "--size", "10"}, "--size wants WxH"},
      {{"-o", "a.png", "--size", "16385x1"}, "--size wants WxH"},
      {{"-o", "a.png", "--size", "16384x16384"}, "--size wants WxH"},
      {{"-o", "a.png", "--dpi", "0"}, "--dpi wants a number"},
      {{"-o", "a.png", "--waterfall", "5"}, "--waterfall wants a size"},
      {{"-o", "a.png", "--waterfall", " 6"}, "--waterfall wants a size"},
      {{"-o", "a.png", "--save-option="}, "--save-option wants a file name"},
      {{"-o", "a.png", "--font-file="}, "--font-file wants a file name"},
      {{"-o", "a.png", "a.dat", "b.dat"}, "more than one option file: 'a.dat' and 'b.dat'"},
      {{"-o", "a.png", "--option", "a.dat", "b.dat"}, "two option files: 'a.dat' and 'b.dat'"},
  };
  for (const Case& c : cases) {
    const auto r = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<RenderArgumentError>(r)) << Join(c.args) << Describe(r);
    const RenderArgumentError& e = std::get<RenderArgumentError>(r);
    EXPECT_EQ(e.status, 2) << Join(c.args);
    EXPECT_NE(e.message.find(c.says), std::string::npos) << Join(c.args) << ": " << e.message;
    // The message must be a single line, whatever argument it quotes.
    EXPECT_EQ(e.message.find('\n'), std::string::npos) << Join(c.args);
  }
}

// Font files: each one given, in order, in every form.
TEST(RenderArguments, FontFiles) {
  const Args forms[] = {
      {"--font-file", "a.ttf", "--font-file=b.otc", "-o", "x.png"},
      {"-o", "x.png", "--font-fi=a.ttf", "--font-file", "b.otc"},
  };
  for (const Args& args : forms) {
    const auto r = Parse(args);
    ASSERT_TRUE(std::holds_alternative<RenderOptions>(r)) << Join(args) << Describe(r);
    // Comparing whole vectors checks the count and the order together; a missing, doubled or
    // swapped file fails.
    EXPECT_EQ(std::get<RenderOptions>(r).fontFiles, (std::vector<std::string>{"a.ttf", "b.otc"})) << Join(args);
  }
  EXPECT_TRUE(std::get<RenderOptions>(Parse({"-o", "x.png"})).fontFiles.empty());
}

// getopt keeps its place between calls; each parse starts afresh, even
// after one that stopped in the middle of a cluster of short options.
TEST(RenderArguments, EachCallStartsAfresh) {
  // The reference is parsed first, and each later parse of the same arguments must give the same
  // text.
  const Args good = {"--size=10x10", "-o", "x.png"};
  const std::string expected = Describe(Parse(good));
  // These leave the option scanner in different places: -hq stops at the h with q unread, -qh
  // stops at the unknown q with h unread, -o runs out of arguments, -- leaves only operands, and
  // the good line is read to its end. A leftover position would make the next parse begin in the
  // wrong place.
  for (const Args& first :
       {Args{"-hq"}, Args{"-qh"}, Args{"-o"}, Args{"--", "a", "b", "c"}, good}) {
    (void)Parse(first);
    EXPECT_EQ(Describe(Parse(good)), expected) << "after " << Join(first);
  }
}

TEST(RenderArguments, SettingsApplyInOrder) {
  const auto r =
      Parse({"--set", "caption=a\nb", "--caption=x\xC3\xBC\xF0\x9F\x98\x80y\nz",
             "--fontface=IPAGothic", "--text-color=0x0000FF", "--back-color=4294967295",
             "--font-size=-5", "--set", "font-size=250", "--over-type=0x5", "--hinting=3", "--gamma=220",
             "--lcd-order=2", "--set", "lcd-filter=1", "--stem-darkening=1", "-o", "a.png"});
  ASSERT_TRUE(std::holds_alternative<RenderOptions>(r)) << Describe(r);
  COptionItem record;
  std::string unheld;
  ApplySettings(std::get<RenderOptions>(r).settings, record, &unheld);
  EXPECT_EQ(record.m_strCaption, "x\xC3\xBC\xF0\x9F\x98\x80y\r\nz");  // whole, with the text box's line ends
  EXPECT_EQ(unheld, "");  // nothing invalid
  EXPECT_EQ(record.m_strFontFace, "IPAGothic");
  EXPECT_EQ(record.m_clrText, 0x0000FFu);
  EXPECT_EQ(record.m_clrBack, 0xFFFFFFFFu);
  EXPECT_EQ(record.m_nFontSize, 250);
  EXPECT_EQ(record.m_nOverType, 5);
  EXPECT_EQ(record.m_nAntiType, COptionItem().m_nAntiType);  // not given: the default
  EXPECT_EQ(std::tie(record.m_nHinting, record.m_nGamma, record.m_nLcdOrder, record.m_nLcdFilter, record.m_nStemDarkening),
            std::make_tuple(3, 220, 2, 1, 1));
}

}  // namespace

// satin-render drew values the dialog never gives without a word. Each
// such value is warned of, naming the key, the value and what is drawn;
// every value the dialog gives passes in silence.
TEST(ValueWarnings, EveryValueTheDialogGivesPasses) {
  COptionItem r;
  for (int size = 60; size <= 720; size += 10) {
    r.m_nFontSize = size;
    EXPECT_TRUE(UnusualValueWarnings(r).empty()) << size;
  }
  r = COptionItem{};
  for (int level = 0; level <= 72; ++level) {
    r.m_nSikiiLevel = level == 0 ? 1 : level * 0x1000;
    EXPECT_TRUE(UnusualValueWarnings(r).empty()) << level;
  }
  r = COptionItem{};
  for (int v = 1; v <= 32; ++v) {
    r.m_nAntiType = 1 + v % 3;
    r.m_nRangeType = v % 3;
    r.m_nGraLevel = 1 + v % 10;
    r.m_nWinOptimize = v % 2;
    r.m_nOverType = v % 6;
    r.m_nTtfAntion = v % 2;
    r.m_nLineLevel = v;
    EXPECT_TRUE(UnusualValueWarnings(r).empty()) << v;
  }
  // FreeType's modes and settings, as the type list and the FreeType
  // settings window give them.
  for (int v = 0; v <= 250; ++v) {
    r.m_nAntiType = 4 + v % 2;
    r.m_nHinting = v % 5;
    r.m_nGamma = 50 + v;
    r.m_nLcdOrder = v % 4;
    r.m_nLcdFilter = v / 4 % 4;
    r.m_nStemDarkening = v % 2;
    EXPECT_TRUE(UnusualValueWarnings(r).empty()) << v;
  }
}

TEST(ValueWarnings, NameTheKeyTheValueAndWhatIsDrawn) {
  struct Case {
    const char* what;
    void (*change)(COptionItem&);
    std::string says;
    WarnedKeys keys = {};
  } cases[] = {
      {"a large size", [](COptionItem& r) { r.m_nFontSize = 5000; r.m_nTtfAntion = 0; },
       "font-size=5000 is not a value the dialog offers (60 to 720 in steps of 10): the text is drawn at 500 points, 667 pixels high"},
      {"a size between the list's", [](COptionItem& r) { r.m_nFontSize = 155; r.m_nTtfAntion = 0; },
       "font-size=155 is not a value the dialog offers (60 to 720 in steps of 10): the text is drawn at 15.5 points, 21 pixels high"},
      {"size 0", [](COptionItem& r) { r.m_nFontSize = 0; r.m_nTtfAntion = 0; },
       "font-size=0 is not a value the dialog offers (60 to 720 in steps of 10): the text is drawn at the platform's default height of 16 pixels"},
      {"size 0, TYPE III", [](COptionItem& r) { r.m_nFontSize = 0; },
       "font-size=0 is not a value the dialog offers (60 to 720 in steps of 10): TYPE III draws it about 2 pixels high"},
      {"a size beyond the platform", [](COptionItem& r) { r.m_nFontSize = 200000; r.m_nTtfAntion = 0; },
       "the text is drawn 16384 pixels high, the most the platform makes"},
      {"a stroke font size below a point", [](COptionItem& r) { r.m_nFontSize = 5; r.m_strFontFace = kStrokeFontFace; },
       "font-size=5 is not a value the dialog offers (60 to 720 in steps of 10): the stroke font draws nothing at 0 points"},
      {"anti-type 7", [](COptionItem& r) { r.m_nAntiType = 7; },
       "anti-type=7 is not a value the dialog offers (1 to 5): the text is drawn plain, without anti-aliasing"},
      {"anti-type 7, stroke font", [](COptionItem& r) { r.m_nAntiType = 7; r.m_strFontFace = kStrokeFontFace; },
       "anti-type=7 is not a value the dialog offers (1 to 5): the stroke font draws anti-aliased at 8x, as with any type"},
      {"anti-type 0, stroke font", [](COptionItem& r) { r.m_nAntiType = 0; r.m_strFontFace = kStrokeFontFace; },
       "the stroke font draws without anti-aliasing"},
      {"anti-type while off", [](COptionItem& r) { r.m_nAntiType = -1; r.m_nTtfAntion = 0; },
       "anti-type=-1 is not a value the dialog offers (1 to 5): unused while ttf-antion is 0"},
      {"a threshold off the list", [](COptionItem& r) { r.m_nSikiiLevel = 12345; },
       "sikii-level=12345 is not a value the dialog offers (1, or 0x1000 to 0x48000 in steps of 0x1000): TYPE I and II test edges against it as it is"},
      {"range 3", [](COptionItem& r) { r.m_nRangeType = 3; },
       "range-type=3 is not a value the dialog offers (0 to 2): TYPE I and II change no pixel with it"},
      {"blend 0", [](COptionItem& r) { r.m_nGraLevel = 0; },
       "gra-level=0 is not a value the dialog offers (1 to 10): TYPE I and II paint the pixels they smooth in the background colour"},
      {"blend 11", [](COptionItem& r) { r.m_nGraLevel = 11; }, "gra-level=11 is not a value the dialog offers (1 to 10): TYPE I and II blend as with 10"},
      {"optimisation 2", [](COptionItem& r) { r.m_nWinOptimize = 2; }, "win-optimize=2 is not a value the dialog offers (0 or 1): taken as 1"},
      {"factor index 9", [](COptionItem& r) { r.m_nOverType = 9; },
       "over-type=9 is not a value the dialog offers (0 to 5): TYPE III and the stroke font sample at 64x, the largest factor"},
      {"factor index -3", [](COptionItem& r) { r.m_nOverType = -3; }, "sample at 1x, that is without anti-aliasing"},
      {"anti-aliasing 5", [](COptionItem& r) { r.m_nTtfAntion = 5; }, "ttf-antion=5 is not a value the dialog offers (0 or 1): taken as 1"},
      {"line level 50", [](COptionItem& r) { r.m_nLineLevel = 50; },
       "line-level=50 is not a value the dialog offers (1 to 32): the stroke font's pen divisor is 40 - 50 = -10, taken as 1: the widest pen"},
      {"line level 0", [](COptionItem& r) { r.m_nLineLevel = 0; }, "pen divisor is 40 - 0 = 40: a pen narrower than the dialog's narrowest"},
      {"line level 35", [](COptionItem& r) { r.m_nLineLevel = 35; }, "pen divisor is 40 - 35 = 5: a pen wider than the dialog's widest"},
      {"hinting 5", [](COptionItem& r) { r.m_nHinting = 5; }, "hinting=5 is not a value the dialog offers (0 to 4): taken as 0"},
      {"gamma 20", [](COptionItem& r) { r.m_nGamma = 20; }, "gamma=20 is not a value the dialog offers (50 to 300): taken as 50"},
      {"gamma 9999", [](COptionItem& r) { r.m_nGamma = 9999; }, "gamma=9999 is not a value the dialog offers (50 to 300): taken as 300"},
      {"LCD order 4", [](COptionItem& r) { r.m_nLcdOrder = 4; }, "lcd-order=4 is not a value the dialog offers (0 to 3): taken as 0"},
      {"LCD filter -1", [](COptionItem& r) { r.m_nLcdFilter = -1; }, "lcd-filter=-1 is not a value the dialog offers (0 to 3)"},
      {"stem darkening 2", [](COptionItem& r) { r.m_nStemDarkening = 2; }, "stem-darkening=2 is not a value the dialog offers (0 or 1): taken as 1"},
  };
  for (const Case& c : cases) {
    COptionItem r;
    c.change(r);
    const std::vector<std::string> warnings = UnusualValueWarnings(r, c.keys);
    ASSERT_EQ(warnings.size(), 1u) << c.what;
    EXPECT_NE(warnings[0].find(c.says), std::string::npos) << c.what << ": " << warnings[0];
  }
}

// What a contact sheet or the WaterProof view sets itself is not warned of.
TEST(ValueWarnings, OnlyTheSettingsTheOutputTakes) {
  COptionItem r;
  r.m_nFontSize = 5;
  r.m_nAntiType = 9;
  r.m_nTtfAntion = 3;
  r.m_nGraLevel = 0;
  // Four fields are off the dialog's lists, and with the default keys each gets its own warning.
  // Clearing the first flag takes one away, and clearing the second takes two more, which leaves
  // gra-level.
  EXPECT_EQ(UnusualValueWarnings(r).size(), 4u);
  EXPECT_EQ(UnusualValueWarnings(r, WarnedKeys{false, true}).size(), 3u);  // the WaterProof view
  const std::vector<std::string> sheet = UnusualValueWarnings(r, WarnedKeys{false, false});
  ASSERT_EQ(sheet.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // space after the 0 makes sure the value ends there.
  EXPECT_EQ(sheet[0].rfind("gra-level=0 ", 0), 0u);
}
