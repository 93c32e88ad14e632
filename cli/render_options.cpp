#include "cli/render_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/utf8.h"
#include "render/magnify.h"
#include "platform/face_style.h"
#include "platform/font.h"
#include "render/display_settings.h"
#include "settings/record_face.h"

namespace {

// The option-file keys that can be set, with what their values are.
enum class Kind { kText, kInteger, kColour, kVariation };
struct Key {
  const char* name;
  Kind kind;
};
constexpr Key kKeys[] = {
    {"caption", Kind::kText},        {"fontface", Kind::kText},
    {"font-size", Kind::kInteger},   {"text-color", Kind::kColour},
    {"back-color", Kind::kColour},   {"anti-type", Kind::kInteger},
    {"sikii-level", Kind::kInteger}, {"range-type", Kind::kInteger},
    {"gra-level", Kind::kInteger},   {"win-optimize", Kind::kInteger},
    {"abst-range", Kind::kInteger},  {"after-draw", Kind::kInteger},
    {"over-type", Kind::kInteger},   {"sf-antion", Kind::kInteger},
    {"ttf-antion", Kind::kInteger},  {"line-level", Kind::kInteger},
    {"hinting", Kind::kInteger},     {"gamma", Kind::kInteger},
    {"lcd-order", Kind::kInteger},   {"lcd-filter", Kind::kInteger},
    {"stem-darkening", Kind::kInteger},
    {"fontstyle", Kind::kText},      {"variation", Kind::kVariation},
    {"layout", Kind::kInteger},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

// Matches the whole name, case included, so --set needs the key in full while getopt_long accepts
// an unambiguous abbreviation of --KEY. The pointer goes into the constant table and stays valid
// for the whole run; null means no such key.
const Key* FindKey(std::string_view name) {
  for (const Key& key : kKeys)
    if (name == key.name) return &key;
  return nullptr;
}

// getopt_long's values of the long options without a short form; the keys
// follow from kFirstKey on.
enum : int {
  kOption = 256,
  kSet,
  kSize,
  kDpi,
  kWaterfall,
  kSaveOption,
  kStrokeFont,
  kFontFile,
  kFormat,
  kVersion,
  kScore,
  kSheet,
  kZoom,
  kDifference,
  kListFaces,
  // Has to stay last, since the values after it belong to the keys: it is 268 here and the 16 keys
  // take 268 to 283. An enumerator placed behind it would share its value with a key.
  kFirstKey,
};

struct LongOptions {
  // One entry per value from kOption on, the keys, --output, --help and
  // --sizes (which share values), and the terminator.
  option list[kFirstKey - kOption + kKeyCount + 4];
  static_assert(kListFaces + 1 == kFirstKey, "--list-faces is the last option added before the keys");
  LongOptions() {
    int n = 0;
    auto add = [&](const char* name, int hasArg, int val) {
      list[n++] = option{name, hasArg, nullptr, val};
    };
    add("option", required_argument, kOption);
    add("set", required_argument, kSet);
    add("size", required_argument, kSize);
    add("dpi", required_argument, kDpi);
    add("waterfall", required_argument, kWaterfall);
    add("save-option", required_argument, kSaveOption);
    add("stroke-font", required_argument, kStrokeFont);
    add("output", required_argument, 'o');
    add("format", required_argument, kFormat);
    add("help", no_argument, 'h');
    add("version", no_argument, kVersion);
    add("score", no_argument, kScore);
    add("sheet", no_argument, kSheet);
    // The same value as --size, after it: an abbreviation of both ("--siz")
    // is then --size, as it was before --sizes came, and the index tells
    // the two apart.
    add("sizes", required_argument, kSize);
    for (int k = 0; k < kKeyCount; ++k) add(kKeys[k].name, required_argument, kFirstKey + k);
    // After the keys, so that an abbreviation of them ("--font") is named
    // as it was before --font-file came.
    add("font-file", required_argument, kFontFile);
    add("zoom", required_argument, kZoom);
    add("difference", no_argument, kDifference);
    add("list-faces", no_argument, kListFaces);
    list[n] = option{nullptr, 0, nullptr, 0};
  }
};

// A whole number within [low, high]: decimal with an optional minus sign,
// or hexadecimal after "0x"; nullopt for anything else.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
  // Twenty characters hold the longest 64-bit decimal, -9223372036854775808, sign included.
  if (text.empty() || text.size() > 20) return std::nullopt;
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and fails below, where
  // strtoll stops at the x. The prefix is dropped here, which lets the test of the first character
  // see what follows it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const char first = text[0];
  const bool digit = (first >= '0' && first <= '9') || (first >= 'a' && first <= 'f') ||
                     (first >= 'A' && first <= 'F');
  // strtoll itself would skip leading blanks and accept a plus sign, so " 5" and "+5" have to be
  // turned away before it. A minus is accepted in decimal only: "0x-5" fails here, and "-0x10"
  // fails later because strtoll reads -0 and stops at the x.
  if (!digit && !(base == 10 && first == '-' && text.size() > 1)) return std::nullopt;
  // strtoll needs a terminated string, and the view may be a slice of a longer one, such as the
  // "640" of "640x480".
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, base);
  // Three things can still be wrong: a value beyond 64 bits sets errno, trailing characters such
  // as the "pt" of "12pt" leave `end` short of the end, and the number may lie outside the
  // caller's range. A decimal "a1" is caught by `end` as well, since the first-character test lets
  // hexadecimal letters through in either base.
  if (errno != 0 || end != s.c_str() + s.size() || v < low || v > high) return std::nullopt;
  return v;
}

// A list of whole point sizes from 6 to 72 separated by commas, each
// written as a number is everywhere here; nullopt for an empty list, an
// empty item or more than kMaxSheetSizes of them.
std::optional<std::vector<int>> ParseSizeList(std::string_view text) {
  std::vector<int> sizes;
  for (;;) {
    const std::size_t comma = text.find(',');
    const auto n = ParseNumber(text.substr(0, comma), 6, 72);
    // The count is tested before the push, so a list of exactly kMaxSheetSizes passes and one more
    // item refuses the whole list. A trailing comma, as in "9,12,", leaves an empty rest that
    // ParseNumber rejects on the next turn. Order and duplicates are kept.
    if (!n || static_cast<int>(sizes.size()) == kMaxSheetSizes) return std::nullopt;
    sizes.push_back(static_cast<int>(*n));
    if (comma == std::string_view::npos) return sizes;
    text.remove_prefix(comma + 1);
  }
}

// The error of a value that a key cannot take, or nullopt.
std::optional<std::string> CheckSetting(const Key& key, const std::string& value) {
  if (key.kind == Kind::kText) return std::nullopt;
  if (key.kind == Kind::kVariation) {
    std::vector<std::string> bad;
    plat::ParseVariation(value, &bad);
    if (bad.empty()) return std::nullopt;
    return "'" + bad.front() + "' is not TAG=VALUE for variation (an axis tag and a decimal number: wght=700)";
  }
  const long long high = key.kind == Kind::kColour ? UINT32_MAX : INT32_MAX;
  if (ParseNumber(value, INT32_MIN, high)) return std::nullopt;
  return "'" + value + "' is not a number for " + key.name;
}

// A caption as the text box holds it: lines end in CR LF.
std::string ToTextBoxLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds a carriage return only where one is lacking: "a\nb\r\nc" becomes "a\r\nb\r\nc". Going
    // byte by byte is possible in code page 932 because a line feed cannot be the second byte of a
    // double-byte character.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Lowers only the letters of `s`, so the suffix must be passed in lower case: "A.PNG" ends with
// ".png", but nothing ends with ".PNG". The conversion covers A to Z alone and does not depend on
// the locale.
bool EndsWith(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// What getopt_long saw wrong in argv[at], in words.
std::string OptionProblem(const option* longOptions, int argc, char** argv, int at, int shortOption,
                          bool missingValue) {
  const std::string arg = at > 0 && at < argc && argv[at] ? argv[at] : "";
  if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
    // Cuts the name out between the dashes and the equals sign: in "--dpi=5" the sign is at 5, so
    // 3 characters are taken. Without a sign the count is a huge number, which substr cuts to the
    // rest of the string.
    const std::string name = arg.substr(2, arg.find('=') - 2);
    if (missingValue) return "option '--" + name + "' needs a value";
    std::string matches;
    int count = 0;
    // getopt_long answers '?' alike for an unknown name, an ambiguous one and a value that was not
    // wanted, so the prefix match is done again here to tell them apart. "--fo", for example,
    // collects --format, --fontface, --font-size and --font-file and is reported as ambiguous.
    for (const option* o = longOptions; o->name; ++o) {
      if (std::string_view(o->name).substr(0, name.size()) != name) continue;
      if (name == o->name) {  // an exact name: a value given to an option that takes none
        return "option '--" + name + "' takes no value";
      }
      matches += std::string(count++ ? ", --" : "--") + o->name;
    }
    if (count > 1) return "option '--" + name + "' is ambiguous: " + matches;
    // A single match means getopt_long did recognise the abbreviation, so the value must be what
    // it refused: "--vers=1" is reported as --version taking no value.
    if (count == 1) return "option '" + matches + "' takes no value";
    return "unknown option '--" + name + "' (try --help)";
  }
  const std::string shortName =
      shortOption > 0 && shortOption < 256 ? std::string(1, static_cast<char>(shortOption)) : "?";
  if (missingValue) return "option '-" + shortName + "' needs a value";
  return "unknown option '-" + shortName + "' (try --help)";
}

}  // namespace

std::variant<RenderOptions, RenderArgumentError> ParseRenderArguments(int argc, char** argv) {
  static const LongOptions longOptions;
  RenderOptions o;
  auto bad = [](std::string message) { return RenderArgumentError{2, std::move(message)}; };
  std::optional<std::string> optionFlag;
  std::optional<ImageFormat> format;
  bool sizeGiven = false, sizesGiven = false, listFaces = false;

  // 0 makes glibc's getopt start afresh, forgetting any earlier argv.
  optind = 0;
  opterr = 0;
  if (argc < 1 || !argv) return bad("no arguments");
  int c;
  int index = -1;
  while ((c = getopt_long(argc, argv, ":ho:", longOptions.list, &index)) != -1) {
    const bool sizesOption =
        c == kSize && index >= 0 && std::string_view(longOptions.list[index].name) == "sizes";
    index = -1;
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'h':
        o.action = RenderOptions::Action::kHelp;
        return o;
      case kVersion:
        o.action = RenderOptions::Action::kVersion;
        return o;
      case kOption:
        optionFlag = value;
        break;
      case kSet: {
        const std::size_t eq = value.find('=');
        if (eq == std::string::npos || eq == 0)
          return bad("--set wants KEY=VALUE, not '" + value + "'");
        const std::string key = value.substr(0, eq);
        const Key* known = FindKey(key);
        if (!known) return bad("unknown key '" + key + "' (try --help)");
        if (auto e = CheckSetting(*known, value.substr(eq + 1))) return bad(*e);
        o.settings.push_back({key, value.substr(eq + 1)});
        break;
      }
      case kSize: {
        if (sizesOption) {
          auto sizes = ParseSizeList(value);
          if (!sizes)
            return bad("--sizes wants point sizes from 6 to 72 separated by commas, at most " +
                       std::to_string(kMaxSheetSizes) + ", not '" + value + "'");
          o.sizes = std::move(*sizes);
          sizesGiven = true;
          break;
        }
        const std::size_t x = value.find_first_of("xX");
        const std::string_view v(value);
        const auto w =
            x == std::string::npos ? std::nullopt : ParseNumber(v.substr(0, x), 1, kMaxImageSide);
        const auto h =
            x == std::string::npos ? std::nullopt : ParseNumber(v.substr(x + 1), 1, kMaxImageSide);
        if (!w || !h || *w * *h > plat::Bitmap::kMaxPixels)
          return bad("--size wants WxH, each 1 to " + std::to_string(kMaxImageSide) +
                     " and at most " + std::to_string(plat::Bitmap::kMaxPixels) +
                     " pixels in all, not '" + value + "'");
        o.width = static_cast<int>(*w);
        o.height = static_cast<int>(*h);
        sizeGiven = true;
        break;
      }
      case kScore:
        o.score = true;
        break;
      case kSheet:
        o.sheet = true;
        break;
      case kZoom: {
        const auto n = ParseNumber(value, kMinZoom, kMaxZoom);
        if (!n)
          return bad("--zoom wants a whole number from " + std::to_string(kMinZoom) + " to " +
                     std::to_string(kMaxZoom) + ", not '" + value + "'");
        o.zoom = static_cast<int>(*n);
        break;
      }
      case kDifference:
        o.difference = true;
        break;
      case kListFaces:
        listFaces = true;
        break;

      case kDpi: {
        const auto n = ParseNumber(value, 1, 9600);
        if (!n) return bad("--dpi wants a number from 1 to 9600, not '" + value + "'");
        o.dpi = static_cast<int>(*n);
        break;
      }
      case kWaterfall: {
        const auto n = ParseNumber(value, 6, 72);
        if (!n) return bad("--waterfall wants a size in points from 6 to 72, not '" + value + "'");
        o.waterfall = static_cast<int>(*n);
        break;
      }
      case kSaveOption:
        if (value.empty()) return bad("--save-option wants a file name");
        o.saveOption = value;
        break;
      case kStrokeFont:
        if (value.empty()) return bad("--stroke-font wants a file name");
        o.strokeFont = value;
        break;
      case kFontFile:
        if (value.empty()) return bad("--font-file wants a file name");
        o.fontFiles.push_back(value);
        break;
      case 'o':
        o.output = value;
        break;
      case kFormat:
        if (value == "png") {
          format = ImageFormat::kPng;
        } else if (value == "ppm") {
          format = ImageFormat::kPpm;
        } else {
          return bad("--format wants png or ppm, not '" + value + "'");
        }
        break;
      case ':':
      case '?':
        return bad(OptionProblem(longOptions.list, argc, argv, optind - 1, optopt, c == ':'));
      default: {
        const int k = c - kFirstKey;
        if (k < 0 || k >= kKeyCount) return bad("unknown option (try --help)");
        if (auto e = CheckSetting(kKeys[k], value)) return bad(*e);
        o.settings.push_back({kKeys[k].name, value});
        break;
      }
    }
  }

  // The operands: at most one, an option file.
  if (optind < argc - 1)
    return bad(std::string("more than one option file: '") + argv[optind] + "' and '" +
               argv[optind + 1] + "'");
  if (optind == argc - 1) {
    if (optionFlag)
      return bad("two option files: '" + *optionFlag + "' and '" + argv[optind] + "'");
    o.optionFile = argv[optind];
  } else {
    o.optionFile = optionFlag;
  }

  // Listing the faces draws nothing: it needs no output.
  if (listFaces) {
    if (o.optionFile) return bad("--list-faces takes no option file");
    o.action = RenderOptions::Action::kListFaces;
    return o;
  }
  if (o.waterfall != 0 && (o.sheet || o.score))
    return bad(std::string(o.sheet ? "--sheet" : "--score") + " does not go with --waterfall");
  if (o.waterfall != 0 && o.difference) return bad("--difference does not go with --waterfall");
  if (sizesGiven && !o.sheet) return bad("--sizes needs --sheet");
  if (sizeGiven && o.sheet)
    return bad("--size does not go with --sheet: the sheet's cells fit the text");
  if (o.output.empty()) return bad("no output file given (-o FILE, or -o - for standard output)");
  // The format: --format, else the name's extension, else PNG on standard output.
  if (format) {
    o.format = *format;
  } else if (o.output == "-" || EndsWith(o.output, ".png")) {
    o.format = ImageFormat::kPng;
  } else if (EndsWith(o.output, ".ppm")) {
    o.format = ImageFormat::kPpm;
  } else {
    return bad("the output name must end in .png or .ppm, or give --format, not '" + o.output +
               "'");
  }
  return o;
}

void ApplySettings(const std::vector<RenderSetting>& settings, COptionItem& r,
                   std::string* invalid) {
  for (const RenderSetting& s : settings) {
    const Key* key = FindKey(s.key);
    if (!key) continue;  // checked when parsed
    const std::string_view name = key->name;
    bool replaced = false;
    const std::string text = key->kind == Kind::kText ? plat::utf8::Sanitize(s.value, &replaced) : std::string();
    if (replaced && invalid) {
      if (!invalid->empty()) *invalid += '\n';
      invalid->append(name);
    }
    if (name == "caption") {
      r.m_strCaption = ToTextBoxLines(text);
      continue;
    }
    if (name == "fontface") {
      r.m_strFontFace = plat::cp932::FromUtf8(text);
      r.m_strFontFaceUtf8 = plat::cp932::ToUtf8(r.m_strFontFace) == text ? std::string() : text;
      continue;
    }
    if (name == "fontstyle") {
      r.m_strFontStyle = plat::cp932::FromUtf8(text);
      continue;
    }
    if (name == "variation") {
      r.m_strVariation = plat::VariationText(plat::ParseVariation(s.value));
      continue;
    }
    const auto number =
        ParseNumber(s.value, INT32_MIN, key->kind == Kind::kColour ? UINT32_MAX : INT32_MAX);
    if (!number) continue;  // checked when parsed
    if (key->kind == Kind::kColour) {
      const auto c = static_cast<plat::COLORREF>(static_cast<std::uint32_t>(*number));
      (name == "text-color" ? r.m_clrText : r.m_clrBack) = c;
      continue;
    }
    const auto v = static_cast<std::int32_t>(*number);
    if (name == "font-size")
      r.m_nFontSize = v;
    else if (name == "anti-type")
      r.m_nAntiType = v;
    else if (name == "sikii-level")
      r.m_nSikiiLevel = v;
    else if (name == "range-type")
      r.m_nRangeType = v;
    else if (name == "gra-level")
      r.m_nGraLevel = v;
    else if (name == "win-optimize")
      r.m_nWinOptimize = v;
    else if (name == "abst-range")
      r.m_nAbstRange = v;
    else if (name == "after-draw")
      r.m_nAfterDraw = v;
    else if (name == "over-type")
      r.m_nOverType = v;
    else if (name == "sf-antion")
      r.m_nSfAntion = v;
    else if (name == "ttf-antion")
      r.m_nTtfAntion = v;
    else if (name == "line-level")
      r.m_nLineLevel = v;
    else if (name == "hinting")
      r.m_nHinting = v;
    else if (name == "gamma")
      r.m_nGamma = v;
    else if (name == "lcd-order")
      r.m_nLcdOrder = v;
    else if (name == "lcd-filter")
      r.m_nLcdFilter = v;
    else if (name == "stem-darkening")
      r.m_nStemDarkening = v;
    else if (name == "layout")
      r.m_nLayout = v;
  }
}

void PrintRenderUsage(std::FILE* out) {
  std::fputs(
      "Usage: satin-render [OPTION]... [OPTION-FILE] -o FILE\n"
      "Renders satin's text display without a window, as the main window shows it,\n"
      "and writes its pixels to FILE as PNG or binary PPM. With --waterfall it\n"
      "renders the WaterProof view instead, as double-clicking the text opens it:\n"
      "the caption's first line once per point size from START up to 72 points,\n"
      "each line labelled with its size.\n"
      "\n"
      "The settings start from satin's defaults; OPTION-FILE (or --option FILE)\n"
      "overlays a saved option file as the Load button does, then each setting on\n"
      "the command line applies in the order given. They are drawn as satin shows\n"
      "them when it starts with that file (or with none): its anti-aliasing switch\n"
      "off, whatever the file says, unless --ttf-antion=1 is given, and one\n"
      "drawing pass unless --abst-range is given. So --anti-type and --over-type\n"
      "draw satin's anti-aliasing only with --ttf-antion=1.\n"
      "\n"
      "Options:\n"
      "  -o, --output=FILE       the image to write; - writes it to standard output.\n"
      "                          A file is replaced only once the new image is\n"
      "                          complete\n"
      "      --format=FORMAT     png or ppm (default: from FILE's name; png for -)\n"
      "      --option=FILE       the option file to start from (as OPTION-FILE)\n"
      "      --set KEY=VALUE     one setting, as below; --KEY=VALUE is the same\n"
      "      --size=WxH          the display's size in pixels, each side 1 to 16384\n"
      "                          and at most 67108864 pixels in all (default: the\n"
      "                          main window's display, or with --waterfall the\n"
      "                          WaterProof view's)\n"
      "      --dpi=N             the screen's resolution in dots per inch, 1 to 9600\n"
      "                          (default 96)\n"
      "      --waterfall=START   render the WaterProof view from START points, a\n"
      "                          whole number from 6 to 72\n"
      "      --score             also print the score of the image against the ideal\n"
      "                          text (see Score below): one line on standard\n"
      "                          output, or on standard error with -o -\n"
      "      --sheet             render a contact sheet instead of the display: the\n"
      "                          caption's first line in every mode, one row each,\n"
      "                          at several sizes, one column each (see Contact\n"
      "                          sheet below)\n"
      "      --sizes=LIST        the sheet's sizes in points, whole numbers from 6\n"
      "                          to 72 separated by commas, at most 32 (default\n"
      "                          9,12,16,24,36)\n"
      "      --save-option=FILE  also write the settings as an option file\n"
      "      --stroke-font=FILE  the stroke font's glyph set (default: the one\n"
      "                          installed with satin)\n"
      "      --font-file=FILE    a font file (TrueType, OpenType, a collection of\n"
      "                          them, WOFF or WOFF2; not Type 1 or another\n"
      "                          format) whose faces fontface= then finds by their\n"
      "                          family names, before installed fonts; may be\n"
      "                          given more than once. A file that is not a usable\n"
      "                          font ends the run (exit status 2)\n"
      "      --zoom=N            magnify the image N times, 1 to 16: each pixel a\n"
      "                          square of N x N, with a grid between them from 6 on;\n"
      "                          with --sheet the cells' displays, not their labels\n"
      "                          (default 1)\n"
      "      --difference        write the difference from the ideal text instead of\n"
      "                          the rendering (with --sheet, each cell's): each\n"
      "                          channel the absolute difference, 0 where equal, so\n"
      "                          that its mean over the score's box is the mae; grey\n"
      "                          levels, the largest channel difference, where text\n"
      "                          and background are greys (as black on white)\n"
      "      --list-faces        print the faces satin can draw with and exit: one\n"
      "                          line for each style of each family of the font\n"
      "                          list (with --font-file, the files' too), fields\n"
      "                          separated by tabs: the family, the style, the\n"
      "                          file, FreeType's face index and the variable axes\n"
      "                          as TAG=MINIMUM:DEFAULT:MAXIMUM separated by commas\n"
      "                          (- for none), in UTF-8. At most 256 styles of a\n"
      "                          family and 256 axes of a face are listed; a note\n"
      "                          on standard error tells of more. The stroke font,\n"
      "                          which has no file of faces, is not listed\n"
      "  -h, --help              show this help and exit\n"
      "      --version           show the version and exit\n"
      "\n"
      "Settings:\n"
      "The keys of the option file, set with --set KEY=VALUE or --KEY=VALUE.\n"
      "Numbers are decimal, or hexadecimal after 0x. A COLOUR is the number\n"
      "0x00BBGGRR: blue, green and red, red in the low byte (0x0000FF, or 255, is\n"
      "red). Sizes are in tenths of a point.\n"
      "  caption=TEXT            the text, in UTF-8, any script; a line feed starts a\n"
      "                          new line. A character the face lacks is drawn from\n"
      "                          a face that has it; invalid UTF-8 as U+FFFD (with a\n"
      "                          warning). An option file keeps it in code page 932\n"
      "                          and, where that loses a character, whole as\n"
      "                          caption-utf8\n"
      "  fontface=NAME           the font's family name, one that satin's font list\n"
      "                          offers: the installed Japanese fonts and those of\n"
      "                          --font-file (default: the list's first). A face the\n"
      "                          list does not hold is replaced as satin replaces\n"
      "                          it (a Windows face by its metric-compatible\n"
      "                          substitute: MS PGothic by IPA P Gothic), with a\n"
      "                          warning;\n"
      "                          *ストロークフォント* draws with the stroke font\n"
      "  font-size=N             the size: 200 is 20 points (default 200)\n"
      "  text-color=COLOUR       the text's colour (default 0, black)\n"
      "  back-color=COLOUR       the background's colour (default 0xFFAAAD)\n"
      "  ttf-antion=N            1: satin's own anti-aliasing, 0: the font's plain\n"
      "                          bilevel text (default 0, as satin starts; a file's\n"
      "                          value is not used, as satin's start-up ignores it)\n"
      "  anti-type=N             the algorithm: 1 TYPE I and 2 TYPE II, filters over\n"
      "                          the drawn text; 3 TYPE III, oversampling (default 3);\n"
      "                          4 FreeType's grayscale and 5 FreeType's LCD\n"
      "                          subpixel anti-aliasing, at the plain text's size\n"
      "  over-type=N             TYPE III's oversampling factor 2^(N+1): 0 2x, 1 4x,\n"
      "                          2 8x, 3 16x, 4 32x, 5 64x (default 2)\n"
      "  sikii-level=N           TYPE I and II: the threshold of the edge test\n"
      "                          (default 0x24000)\n"
      "  range-type=N            TYPE I and II: the sampling range, 0 2x2, 1 3x3,\n"
      "                          2 5x5 (default 0)\n"
      "  gra-level=N             TYPE I and II: the blend level in tens of per cent,\n"
      "                          1 to 10 (default 10)\n"
      "  after-draw=N            TYPE I and II: 1 draws the text again over the\n"
      "                          filtered pixels, 0 does not (default 1)\n"
      "  abst-range=N            the drawing passes; from the third on a pass repeats\n"
      "                          the second exactly, so at most 2 are drawn (default\n"
      "                          1; a file's value is not used, as satin starts with 1)\n"
      "  win-optimize=N          0: pixel by pixel on the window, 1: in an off-screen\n"
      "                          surface copied in one block (default 0)\n"
      "  line-level=N            the stroke font's line level, 1 to 32 (default 20)\n"
      "  sf-antion=N             kept in the record; not used (default 1)\n"
      "  hinting=N               how the glyphs are hinted: 0 each mode's own way\n"
      "                          (default), 1 none, 2 light, 3 the font's own\n"
      "                          hinter, 4 FreeType's auto-hinter. For the plain\n"
      "                          text, TYPE I and II, TYPE III's large text and the\n"
      "                          FreeType modes; never for the ideal text\n"
      "  gamma=N                 blending in light, in hundredths, 50 to 300: both\n"
      "                          colours decoded with v^(N/100), mixed by the\n"
      "                          coverage, encoded back; in every mode and the\n"
      "                          ideal text. 100 (default) blends as before\n"
      "  lcd-order=N             anti-type 5: the subpixels, 0 RGB, 1 BGR, 2 vertical\n"
      "                          RGB, 3 vertical BGR (default 0)\n"
      "  lcd-filter=N            anti-type 5: FreeType's LCD filter, 0 its default,\n"
      "                          1 light, 2 legacy, 3 none (default 0)\n"
      "  stem-darkening=N        anti-types 4 and 5: 1 FreeType's stem darkening,\n"
      "                          where its hinter applies it (CFF faces under\n"
      "                          their own hinter, and the auto-hinter), 0 none\n"
      "                          (default 0)\n"
      "  layout=N                how a line is laid out: 0 one advance per character\n"
      "                          (default); 1 shaped by HarfBuzz with the face's\n"
      "                          kerning, ligatures, marks and default OpenType\n"
      "                          features, right-to-left runs in the order of the\n"
      "                          Unicode bidirectional algorithm. In every mode but\n"
      "                          the stroke font's, and in the ideal text\n"
      "  fontstyle=NAME          a style of the font's family, as --list-faces\n"
      "                          names them: Bold, Light Italic, a variable font's\n"
      "                          named instance (default: none, the face the\n"
      "                          family's name finds). One the family does not\n"
      "                          have is replaced by the nearest it has by the\n"
      "                          weight and slant its name says (else left out),\n"
      "                          with a warning\n"
      "  variation=TAG=VALUE,... a variable font's axes set, each in the axis's\n"
      "                          own units (wght=700,wdth=87.5), over the style's\n"
      "                          own values (default: none). A value outside the\n"
      "                          axis's range is drawn at its nearest end, and a\n"
      "                          tag the face has no axis of is left out, each\n"
      "                          with a warning\n"
      "\n"
      "Score:\n"
      "The ideal text is each pixel's exact share covered by the glyphs' outlines\n"
      "(FreeType's anti-aliasing rasteriser), blended linearly from the background\n"
      "to the text colour. The outlines are unhinted, laid out as the mode draws\n"
      "its text: at the em of the font it draws with (a whole number of pixels:\n"
      "the display font's, or TYPE III's large font's over the factor), moved by\n"
      "that font's advances, on its baseline, from where the plain text starts\n"
      "each line. So a mode is scored for its anti-aliasing and its glyphs'\n"
      "shapes, not for the size rounded to whole pixels: that is em-error. For\n"
      "the stroke font the ideal is the face its glyph set is made from, IPA\n"
      "Gothic, drawn where the stroke font draws its glyphs. The image is\n"
      "compared with it over the text's box: the pixels the ideal text touches,\n"
      "2 more on every side, inside the frame. The line is KEY=VALUE pairs:\n"
      "  mae=N                   the mean absolute difference per colour channel,\n"
      "                          0 to 255\n"
      "  off10=N                 the share of pixels off by more than 10 %: some\n"
      "                          channel differs by more than 25.5 (by 26 or more)\n"
      "  pixels=N                the pixels in the box\n"
      "  box=X,Y,W,H             the box: left, top, width, height\n"
      "  em=N                    the pixels per em the text is drawn at\n"
      "  em-error=N              that em over the one asked for (points x dpi /\n"
      "                          72), less 1: -0.0250 is 2.5 % too small\n"
      "With --sheet there is a line for each cell, starting with mode=MODE\n"
      "(plain, type1, type2, type3-2x to type3-64x, freetype-gray, freetype-lcd,\n"
      "stroke-Nx; with the stroke font's own rows stroke-plain, stroke-2x to\n"
      "stroke-64x) and size=POINTS.\n"
      "\n"
      "Contact sheet:\n"
      "Rows: plain text, TYPE I, TYPE II, TYPE III at 2x, 4x, 8x, 16x, 32x and\n"
      "64x, FreeType's grayscale and LCD text (with the hinting, gamma and LCD\n"
      "settings given), and, when the stroke font has a glyph set, the stroke font\n"
      "anti-aliased at over-type's factor. With fontface=*ストロークフォント* the rows\n"
      "are the stroke font's own modes: plain (not anti-aliased) and anti-aliased\n"
      "at 2x to 64x. The heading names the face as satin's font list does, in\n"
      "satin's language under the same locale (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
      "LANG: *Stroke Font* in English). Each cell is a display of its own,\n"
      "labelled with its mode, size, score and the em it is drawn at (with its\n"
      "error in per cent); the other settings (colours, threshold, range, blend\n"
      "level, face) apply to every cell. --zoom magnifies the displays, not the\n"
      "labels; --difference shows each display's difference from its ideal. The\n"
      "sheet is as large as its text needs; one beyond the limits of --size is\n"
      "refused (exit\n"
      "status 2). A sheet that takes\n"
      "more than a second reports its progress on standard error.\n"
      "\n"
      "Warnings go to standard error and do not change the exit status. A value\n"
      "satin's dialog never gives is drawn as the record's rules make it, with a\n"
      "warning naming the key, the value and what is drawn.\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a\n"
      "bad argument or a font file that cannot be used.\n",
      out);
}

void PrintFaceList(std::FILE* out, std::FILE* notes) {
  for (const std::string& name : FontListFaces()) {
    if (name == kStrokeFontFace) continue;
    const std::string family = plat::cp932::ToUtf8(name);
    const plat::FamilyStyles styles = plat::FaceFamilyStyles(name);
    if (styles.total > static_cast<int>(styles.styles.size()))
      std::fprintf(notes, "satin-render: '%s' has %d styles; the first %zu are listed\n", family.c_str(), styles.total,
                   styles.styles.size());
    // The axes of each face, once: a variable face's instances share them.
    std::string axesOf;
    plat::FaceMatch axesFace;
    for (const plat::FaceStyleEntry& style : styles.styles) {
      plat::FaceMatch base = style.face;
      base.index &= 0xFFFF;
      if (axesOf.empty() || base.path != axesFace.path || base.index != axesFace.index) {
        axesFace = base;
        const plat::FaceAxes axes = plat::AxesOfFace(base);
        axesOf.clear();
        for (const plat::FontAxis& axis : axes.axes)
          axesOf += (axesOf.empty() ? "" : ",") + plat::AxisTagText(axis.tag) + "=" + plat::FixedText(axis.minimum) +
                    ":" + plat::FixedText(axis.defaultValue) + ":" + plat::FixedText(axis.maximum);
        if (axesOf.empty()) axesOf = "-";
        if (axes.total > static_cast<int>(axes.axes.size()))
          std::fprintf(notes, "satin-render: '%s' (%s) has %d axes; the first %zu are listed\n", family.c_str(),
                       base.path.c_str(), axes.total, axes.axes.size());
      }
      std::fprintf(out, "%s\t%s\t%s\t%d\t%s\n", family.c_str(), style.name.c_str(), style.face.path.c_str(),
                   style.face.index, axesOf.c_str());
    }
  }
}
