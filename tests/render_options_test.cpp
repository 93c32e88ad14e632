// satin-render's command line as the parser reads it.
#include "cli/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/cp932.h"

namespace {

using Args = std::vector<std::string>;

std::variant<RenderOptions, RenderArgumentError> Parse(Args args) {
  args.insert(args.begin(), "satin-render");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseRenderArguments(static_cast<int>(args.size()), argv.data());
}

std::string Join(const Args& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "] ";
  return s;
}

// What a parse gave, in words, so that two parses compare as text.
std::string Describe(const std::variant<RenderOptions, RenderArgumentError>& r) {
  if (const auto* e = std::get_if<RenderArgumentError>(&r))
    return "error " + std::to_string(e->status) + ": " + e->message;
  const RenderOptions& o = std::get<RenderOptions>(r);
  std::string s = "action " + std::to_string(static_cast<int>(o.action)) + " option-file " +
                  (o.optionFile ? "[" + *o.optionFile + "]" : "none") + " output [" + o.output +
                  "] " + (o.format == ImageFormat::kPng ? "png" : "ppm") + " size " +
                  std::to_string(o.width) + "x" + std::to_string(o.height) + " dpi " +
                  std::to_string(o.dpi) + " waterfall " + std::to_string(o.waterfall) + " save [" +
                  o.saveOption + "] stroke [" + o.strokeFont + "]";
  for (const RenderSetting& set : o.settings) s += " " + set.key + "=" + set.value;
  return s;
}

// The same request in every form the command line takes.
TEST(RenderArguments, ConventionalForms) {
  const std::string expected =
      "action 0 option-file [in.dat] output [out.png] png size 120x50 dpi 120 waterfall 0 save [] "
      "stroke [] font-size=300 caption=a";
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
    if (c.output.empty()) {
      EXPECT_TRUE(std::holds_alternative<RenderArgumentError>(r)) << Join(c.args);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<RenderOptions>(r)) << Join(c.args) << Describe(r);
    const RenderOptions& o = std::get<RenderOptions>(r);
    EXPECT_EQ(o.output, c.output) << Join(c.args);
    EXPECT_EQ(o.format, c.format) << Join(c.args);
  }
  const auto dash = Parse({"-o", "x.png", "--", "-odd.dat"});
  EXPECT_EQ(std::get<RenderOptions>(dash).optionFile, "-odd.dat");
}

TEST(RenderArguments, HelpAndVersionAsTheyCome) {
  EXPECT_EQ(std::get<RenderOptions>(Parse({"--help"})).action, RenderOptions::Action::kHelp);
  EXPECT_EQ(std::get<RenderOptions>(Parse({"-h", "--bogus"})).action, RenderOptions::Action::kHelp);
  EXPECT_EQ(std::get<RenderOptions>(Parse({"--version"})).action, RenderOptions::Action::kVersion);
  EXPECT_TRUE(std::holds_alternative<RenderArgumentError>(Parse({"--bogus", "--help"})));
}

// Every mistake is exit status 2 with a message that says what is wrong.
TEST(RenderArguments, Mistakes) {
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
    EXPECT_EQ(std::get<RenderOptions>(r).fontFiles, (std::vector<std::string>{"a.ttf", "b.otc"})) << Join(args);
  }
  EXPECT_TRUE(std::get<RenderOptions>(Parse({"-o", "x.png"})).fontFiles.empty());
}

// getopt keeps its place between calls; each parse starts afresh, even
// after one that stopped in the middle of a cluster of short options.
TEST(RenderArguments, EachCallStartsAfresh) {
  const Args good = {"--size=10x10", "-o", "x.png"};
  const std::string expected = Describe(Parse(good));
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
             "--font-size=-5", "--set", "font-size=250", "--over-type=0x5", "-o", "a.png"});
  ASSERT_TRUE(std::holds_alternative<RenderOptions>(r)) << Describe(r);
  COptionItem record;
  std::string unheld;
  ApplySettings(std::get<RenderOptions>(r).settings, record, &unheld);
  EXPECT_EQ(record.m_strCaption, "x??y\r\nz");  // the text box's line ends
  EXPECT_EQ(unheld, "\xC3\xBC\xF0\x9F\x98\x80");
  EXPECT_EQ(record.m_strFontFace, "IPAGothic");
  EXPECT_EQ(record.m_clrText, 0x0000FFu);
  EXPECT_EQ(record.m_clrBack, 0xFFFFFFFFu);
  EXPECT_EQ(record.m_nFontSize, 250);
  EXPECT_EQ(record.m_nOverType, 5);
  EXPECT_EQ(record.m_nAntiType, COptionItem().m_nAntiType);  // not given: the default
}

}  // namespace
