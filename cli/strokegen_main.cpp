// satin-strokegen: makes the stroke font's glyph set from an installed font.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/parallel_for.h"
#include "strokefont/generator/generator.h"
#include "strokefont/generator/glyph_set_layout.h"

namespace {

constexpr const char* kProgram = "satin-strokegen";
// Bounds what -j accepts through ParseInt; the default, which main takes from the core count, is
// not compared with it.
constexpr int kMaxJobs = 256;

// Prints the whole help text with a single fprintf. The help names the default font, the size
// limits and the tolerance from the same constants that main parses with, so those cannot drift
// apart; the tolerance range 0.1..8 and the report's description are plain text and have to be
// edited together with main and PrintReport.
void PrintUsage(std::FILE* out) {
  // The arguments after the text must stay in the order of its conversions: font name, lowest,
  // highest and default size, tolerance, then the cell size twice. A literal percent sign is
  // written %% here.
  std::fprintf(out,
               "Usage: satin-strokegen -o FILE [--font NAME] [--size PX] [--tolerance UNITS]\n"
               "                       [-j N] [--quiet]\n"
               "\n"
               "Makes satin's stroke font glyph set from an installed font: every character\n"
               "of JIS X 0208 (rows 0x21..0x74, each code that code page 932 maps to a\n"
               "character) is rendered large and bilevel, thinned to the centre lines of its\n"
               "strokes, traced into whole strokes (straight on through crossings), fitted\n"
               "with straight lines and cubic Beziers and put on the 0..127 design grid\n"
               "(em 128: the font's em square from its descent to its ascent). Shapes wide\n"
               "in every direction (dots, filled circles and squares) are drawn as closed\n"
               "curves following their outline inwards, joined into one figure; thick bars\n"
               "get such curves around their centre line. The file is checked by satin's\n"
               "loader before it replaces FILE.\n"
               "\n"
               "  -o, --output FILE    the glyph set to write (required)\n"
               "      --font NAME      fontconfig name of the source font, or the path of a\n"
               "                       font file (default: the Japanese Gothic face,\n"
               "                       \"%s\")\n"
               "      --size PX        pixels per em of the source rendering, %d..%d\n"
               "                       (default %d)\n"
               "      --tolerance U    largest distance of a fitted line or curve from the\n"
               "                       traced centre line, in grid units (1/128 em), 0.1..8\n"
               "                       (default %.2f); larger makes a smaller file\n"
               "  -j, --jobs N         threads (default: the number of cores)\n"
               "      --quiet          print nothing but errors\n"
               "      --help           show this help and exit\n"
               "      --version        show the version and exit\n"
               "\n"
               "Report (printed at the end unless --quiet):\n"
               "  glyphs       glyphs made, and characters left without one because the font\n"
               "               lacks them or they have no ink (the ideographic space)\n"
               "  not in font  the characters the font lacks (the first few), by JIS X 0208\n"
               "               code and Unicode character\n"
               "  drawn        glyphs drawn with centre lines only, and with closed curves\n"
               "               for wide shapes too: solid figures (dots, filled shapes),\n"
               "               wide bars and heads of strokes\n"
               "  joins        the joins and flared ends (wedges) of thick strokes, which\n"
               "               keep their centre lines alone\n"
               "  fills        the glyphs (the first few) with a wide shape no closed curve\n"
               "               could be traced in, which only rows of strokes filling it\n"
               "               would cover; none are made, and the goal is none\n"
               "  file         size of the file; stroke data: the part holding the strokes\n"
               "               (at most 16 banks of 64 KiB)\n"
               "  covered      share of the source glyphs' ink that the stroked glyphs cover\n"
               "  outside      share of the stroked glyphs' ink that lies outside the source\n"
               "               glyphs\n"
               "               Both are pixel counts over the whole set: each glyph drawn by\n"
               "               satin's stroke font engine with its default pen (divisor 20)\n"
               "               in a cell of %d pixels, against the source font rendered\n"
               "               bilevel at %d pixels per em. The pen is thinner than most\n"
               "               fonts' strokes, so covered stays well below 100%%.\n"
               "  settings     the render size, tolerance and threads used\n"
               "  time         seconds from start to the written file\n"
               "\n"
               "Exit status: 0 on success, 1 when the font or a file cannot be read or\n"
               "written or the glyphs do not fit, 2 for a bad argument.\n",
               kDefaultFontName, kMinRenderSize, kMaxRenderSize, kDefaultRenderSize,
               kDefaultTolerance, kMeasureCellPixels, kMeasureCellPixels);
}

// Ends the program with status 2 for a command line that cannot be used. It never returns, which
// main's option switch relies on: the last two cases have no break after the call.
[[noreturn]] void BadArgument(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  std::exit(2);
}

// Ends the program with status 1 when the arguments were usable but the work could not be done, so
// there is no pointer to --help as in BadArgument.
[[noreturn]] void Failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::exit(1);
}

// Reads a decimal whole number that must fill the entire text and lie in low..high. `*value` is
// written only on success, so a caller's default survives a refusal. The range is tested while the
// number is still a long, before the cast to int could cut it.
bool ParseInt(const char* text, long low, long high, int* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // In order: a number too large for long (strtol reports that only through errno, hence the reset
  // above), no digits at all as in "", something left over as in "12px", and out of range. "0x10"
  // is refused too, since base 10 stops at the x.
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// The same contract as ParseInt for a decimal fraction: the whole text must be used, both limits
// are allowed, and `*value` is left alone on failure.
bool ParseDouble(const char* text, double low, double high, double* value) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // The range test is a negated "inside" rather than two "outside" comparisons because strtod
  // accepts "nan": every comparison with it is false, so this form refuses it, where v < low || v
  // > high would let it through.
  if (errno != 0 || end == text || *end != '\0' || !(v >= low && v <= high)) return false;
  *value = v;
  return true;
}

// The first few codes, by JIS X 0208 code and Unicode character, and a new
// line.
void PrintCodes(const std::vector<int>& codes) {
  // Twelve codes are printed in full without an ellipsis; with thirteen, the first twelve are
  // followed by " ...".
  constexpr std::size_t kListed = 12;
  for (std::size_t i = 0; i < codes.size() && i < kListed; ++i)
    std::printf(" 0x%04X (U+%04X)", static_cast<unsigned>(codes[i]),
                static_cast<unsigned>(JisToUnicode(codes[i])));
  if (codes.size() > kListed) std::printf(" ...");
  std::printf("\n");
}

// Writes the report to standard output, while errors and the font notice go to standard error. It
// expects options.font as ResolveFont left it and r.seconds already set by main. The labels are
// the ones PrintUsage explains, so a renamed or added line needs its entry there.
void PrintReport(const GeneratorOptions& options, const GeneratorReport& r,
                 const std::string& output) {
  std::printf("%s: %s from %s (%s)\n", kProgram, output.c_str(), options.font.family.c_str(),
              options.font.path.c_str());
  std::printf("  glyphs      %d of %d characters (%d not in the font, %d without ink)\n", r.glyphs,
              r.characters, r.missing, r.blank);
  // The line is left out when the font has every character. PrintCodes ends it with the line
  // break, so the label is printed without one.
  if (!r.missingCodes.empty()) {
    std::printf("  not in font");
    PrintCodes(r.missingCodes);
  }
  std::printf("  drawn       %d with centre lines only, %zu with closed curves too\n",
              r.centreLinesOnly, r.curveCodes.size());
  std::printf("              (%d solid figures, %d wide bars or heads)\n", r.figures, r.bars);
  std::printf("  joins       %d joins and wedges of thick strokes, by their centre lines\n",
              r.joins);
  if (r.needFillCodes.empty()) {
    std::printf("  fills       none needed\n");
  } else {
    std::printf("  fills       %zu glyphs have a wide shape only a fill would cover:",
                r.needFillCodes.size());
    PrintCodes(r.needFillCodes);
  }
  // Banks are rounded up: 65536 bytes are 1 bank, 65537 are 2, and 0 bytes are 0. The percentage
  // is of 1 << 20 because 16 banks of 64 KiB make 1 MiB. The bytes per glyph fall back to 0.0 when
  // no glyph was made, which avoids dividing by zero.
  std::printf(
      "  file        %zu bytes; stroke data %zu bytes in %zu of 16 banks (%.1f%% of 1 MiB,\n"
      "              %.1f bytes a glyph)\n",
      r.fileSize, r.strokeDataSize, (r.strokeDataSize + 65535) / 65536,
      100.0 * static_cast<double>(r.strokeDataSize) / (1 << 20),
      r.glyphs > 0 ? static_cast<double>(r.strokeDataSize) / r.glyphs : 0.0);
  std::printf("  covered     %.1f%% of the source's ink\n", 100 * r.ink.Covered());
  std::printf("  outside     %.1f%% of the strokes' ink\n", 100 * r.ink.Outside());
  std::printf("  settings    %d px per em, tolerance %.2f units, %d threads\n", options.renderSize,
              options.tolerance, options.jobs);
  std::printf("  time        %.1f s\n", r.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  enum { kFont = 256, kSize, kTolerance, kQuiet, kHelp, kVersion };
  static const option kOptions[] = {
      {"output", required_argument, nullptr, 'o'},
      {"font", required_argument, nullptr, kFont},
      {"size", required_argument, nullptr, kSize},
      {"tolerance", required_argument, nullptr, kTolerance},
      {"jobs", required_argument, nullptr, 'j'},
      {"quiet", no_argument, nullptr, kQuiet},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  std::string output;
  std::string fontName = kDefaultFontName;
  GeneratorOptions options;
  options.jobs = static_cast<int>(plat::UsableCores());
  bool quiet = false;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":o:j:", kOptions, nullptr)) != -1) {
    switch (c) {
      case 'o':
        output = optarg;
        if (output.empty()) BadArgument("the output file name is empty");
        break;
      case kFont:
        fontName = optarg;
        if (fontName.empty()) BadArgument("the font name is empty");
        break;
      case kSize:
        if (!ParseInt(optarg, kMinRenderSize, kMaxRenderSize, &options.renderSize))
          BadArgument("--size needs a whole number of pixels from " +
                      std::to_string(kMinRenderSize) + " to " + std::to_string(kMaxRenderSize) +
                      ", not '" + optarg + "'");
        break;
      case kTolerance:
        if (!ParseDouble(optarg, 0.1, 8, &options.tolerance))
          BadArgument(std::string("--tolerance needs a number of grid units from 0.1 to 8, not '") +
                      optarg + "'");
        break;
      case 'j':
        if (!ParseInt(optarg, 1, kMaxJobs, &options.jobs))
          BadArgument("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) +
                      ", not '" + optarg + "'");
        break;
      case kQuiet:
        quiet = true;
        break;
      case kHelp:
        PrintUsage(stdout);
        return 0;
      case kVersion:
        std::printf("%s %s\n", kProgram, SATIN_VERSION);
        return 0;
      case ':':
        BadArgument(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        BadArgument(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (optind < argc) BadArgument(std::string("unexpected argument '") + argv[optind] + "'");
  if (output.empty()) BadArgument("no output file given (-o FILE)");
  // Refuse a folder that cannot take the file before the work, not after it.
  const std::size_t slash = output.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : output.substr(0, slash);
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    Failure("cannot write '" + output + "': folder '" + folder + "': " + std::strerror(errno));

  const auto started = std::chrono::steady_clock::now();
  std::string error;
  if (!ResolveFont(fontName, &options.font, &error)) Failure(error);
  if (!options.font.asked && !quiet)
    std::fprintf(stderr, "%s: no font '%s' is installed; using %s (%s)\n", kProgram,
                 fontName.c_str(), options.font.family.c_str(), options.font.path.c_str());
  std::vector<std::uint8_t> file;
  GeneratorReport report;
  if (!GenerateGlyphSet(options, &file, &report, &error)) Failure(error);
  if (!WriteFileReplacing(output, file, &error)) Failure(error);
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!quiet) PrintReport(options, report, output);
  return 0;
}
