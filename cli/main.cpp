// satin-render: renders satin's text display without a window and writes it
// as an image, from an option file and settings given on the command line.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/apply_option.h"
#include "app/option_file.h"
#include "cli/image_file.h"
#include "platform/cp932.h"
#include "platform/dialog_units.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "res/waterproof_dialog.h"
#include "strokefont/glyph_set.h"

namespace {

constexpr int kMaxSide = 16384;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: satin-render [--option FILE] [--set KEY=VALUE]... [--size WxH] [--dpi N]\n"
      "                    [--waterfall START] [--save-option FILE] -o OUT\n"
      "\n"
      "Renders satin's text display as the main window shows it and writes the\n"
      "display's pixels to OUT (PNG for a .png name, binary PPM for a .ppm name).\n"
      "With --waterfall it renders the WaterProof view instead, as double-clicking\n"
      "the text opens it: the caption's first line once per point size from START\n"
      "up to 72 points, each line labelled with its size.\n"
      "\n"
      "The settings start from satin's defaults; --option overlays an option file\n"
      "as the Load button does, then each --set applies in order. KEY is an option\n"
      "file key:\n"
      "  caption fontface font-size text-color back-color anti-type sikii-level\n"
      "  range-type gra-level win-optimize abst-range after-draw over-type\n"
      "  sf-antion ttf-antion line-level\n"
      "VALUE is decimal as the option file holds it (colours 0x00BBGGRR, sizes in\n"
      "tenths of a point), or UTF-8 text for caption and fontface; a line feed in\n"
      "the caption is a line break. abst-range is the number of drawing passes;\n"
      "from the third on a pass repeats the second exactly, so at most 2 are drawn.\n"
      "\n"
      "  --size WxH          display size in pixels, each side 1 to 16384 and at most\n"
      "                      67108864 pixels in all (default: the main window's, or\n"
      "                      with --waterfall the WaterProof view's)\n"
      "  --dpi N             screen resolution in dots per inch (default 96)\n"
      "  --waterfall START   render the WaterProof view starting at START points,\n"
      "                      a whole number from 6 to 72\n"
      "  --save-option FILE  also write the settings as an option file\n"
      "  --stroke-font FILE  the stroke font's glyph set (default: the one installed\n"
      "                      with satin); the face *ストロークフォント* draws with it\n"
      "  -o OUT              the image to write\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a\n"
      "bad argument.\n",
      out);
}

[[noreturn]] void BadArgument(const std::string& message) {
  std::fprintf(stderr, "satin-render: %s\n", message.c_str());
  std::exit(2);
}

[[noreturn]] void FileError(const std::string& message) {
  std::fprintf(stderr, "satin-render: %s\n", message.c_str());
  std::exit(1);
}

// A whole decimal number within [low, high], or nullopt.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || s[0] == ' ' || v < low || v > high)
    return std::nullopt;
  return v;
}

// A caption as the text box holds it: lines end in CR LF.
std::string ToTextBoxLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void ApplySetting(COptionItem& r, std::string_view key, std::string_view value) {
  if (key == "caption") {
    r.m_strCaption = ToTextBoxLines(plat::cp932::FromUtf8(value));
    return;
  }
  if (key == "fontface") {
    r.m_strFontFace = plat::cp932::FromUtf8(value);
    return;
  }
  const bool colour = key == "text-color" || key == "back-color";
  const auto number = ParseNumber(value, INT32_MIN, colour ? UINT32_MAX : INT32_MAX);
  std::int32_t* field = nullptr;
  if (key == "font-size") field = &r.m_nFontSize;
  else if (key == "anti-type") field = &r.m_nAntiType;
  else if (key == "sikii-level") field = &r.m_nSikiiLevel;
  else if (key == "range-type") field = &r.m_nRangeType;
  else if (key == "gra-level") field = &r.m_nGraLevel;
  else if (key == "win-optimize") field = &r.m_nWinOptimize;
  else if (key == "abst-range") field = &r.m_nAbstRange;
  else if (key == "after-draw") field = &r.m_nAfterDraw;
  else if (key == "over-type") field = &r.m_nOverType;
  else if (key == "sf-antion") field = &r.m_nSfAntion;
  else if (key == "ttf-antion") field = &r.m_nTtfAntion;
  else if (key == "line-level") field = &r.m_nLineLevel;
  else if (!colour) BadArgument("unknown key '" + std::string(key) + "'");
  if (!number) BadArgument("'" + std::string(value) + "' is not a number for " + std::string(key));
  if (colour) {
    const auto c = static_cast<plat::COLORREF>(static_cast<std::uint32_t>(*number));
    (key == "text-color" ? r.m_clrText : r.m_clrBack) = c;
  } else {
    *field = static_cast<std::int32_t>(*number);
  }
}

bool EndsWith(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string optionFile, saveOption, output, strokeFont;
  std::vector<std::pair<std::string, std::string>> sets;
  int width = 0, height = 0, dpi = 96;
  int waterfall = 0;  // start size in points; 0: the main display

  auto needValue = [&](int& i) -> std::string {
    if (i + 1 >= argc) BadArgument(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("satin-render %s\n", SATIN_VERSION);
      return 0;
    }
    if (arg == "--option") {
      optionFile = needValue(i);
    } else if (arg == "--set") {
      const std::string kv = needValue(i);
      const std::size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) BadArgument("--set wants KEY=VALUE, not '" + kv + "'");
      sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (arg == "--size") {
      const std::string v = needValue(i);
      const std::size_t x = v.find_first_of("xX");
      const auto w = x == std::string::npos ? std::nullopt : ParseNumber(std::string_view(v).substr(0, x), 1, kMaxSide);
      const auto h = x == std::string::npos ? std::nullopt : ParseNumber(std::string_view(v).substr(x + 1), 1, kMaxSide);
      if (!w || !h || *w * *h > plat::Bitmap::kMaxPixels)
        BadArgument("--size wants WxH, each 1 to " + std::to_string(kMaxSide) + " and at most " +
                    std::to_string(plat::Bitmap::kMaxPixels) + " pixels in all, not '" + v + "'");
      width = static_cast<int>(*w);
      height = static_cast<int>(*h);
    } else if (arg == "--dpi") {
      const std::string v = needValue(i);
      const auto n = ParseNumber(v, 1, 9600);
      if (!n) BadArgument("--dpi wants a number from 1 to 9600, not '" + v + "'");
      dpi = static_cast<int>(*n);
    } else if (arg == "--waterfall") {
      const std::string v = needValue(i);
      const auto n = ParseNumber(v, 6, 72);
      if (!n) BadArgument("--waterfall wants a size in points from 6 to 72, not '" + v + "'");
      waterfall = static_cast<int>(*n);
    } else if (arg == "--save-option") {
      saveOption = needValue(i);
    } else if (arg == "--stroke-font") {
      strokeFont = needValue(i);
    } else if (arg == "-o" || arg == "--output") {
      output = needValue(i);
    } else {
      BadArgument("unknown argument '" + arg + "' (try --help)");
    }
  }
  if (output.empty()) BadArgument("no output file given (-o OUT)");
  const bool png = EndsWith(output, ".png");
  if (!png && !EndsWith(output, ".ppm")) BadArgument("the output name must end in .png or .ppm");

  if (width == 0 && waterfall != 0) {
    // The WaterProof control's client size in its dialog at 96 dpi.
    const plat::DialogBaseUnits units = plat::MeasureDialogBaseUnits(
        res::kWaterProofDialogFont, res::kWaterProofDialogFontPoints * 10);
    for (const res::DialogItem& item : res::kWaterProofDialog) {
      if (item.id != res::kWaveProofId) continue;
      const plat::RECT px = plat::DialogUnitsToPixels(
          units, plat::RECT{item.x, item.y, item.x + item.w, item.y + item.h});
      width = px.Width();
      height = px.Height();
    }
  } else if (width == 0) {
    // The display control's client size in the main dialog at 96 dpi.
    const plat::DialogBaseUnits units =
        plat::MeasureDialogBaseUnits(kDialogFontFace, kDialogFontSize);
    const plat::RECT px =
        plat::DialogUnitsToPixels(units, plat::RECT{0, 0, kDisplayWidthDu, kDisplayHeightDu});
    width = px.Width();
    height = px.Height();
  }
  plat::SetScreenDpiY(dpi);
  if (!strokeFont.empty()) {
    SetGlyphSetPath(strokeFont);
    if (!DefaultGlyphSet()) FileError(GlyphSetError());
  }
  COptionItem option;
  std::string why;
  if (!optionFile.empty() && !LoadOptionFile(optionFile, option, &why))
    FileError("cannot read option file '" + optionFile + "': " + why);
  for (const auto& [key, value] : sets) ApplySetting(option, key, value);

  if (waterfall != 0) {
    // What a double-click on the display opens: the settings with the
    // caption cut to its first line (the text box holds CR LF line ends).
    COptionItem shown = option;
    shown.m_strCaption = WaterProofCaption(ToTextBoxLines(shown.m_strCaption));
    CWaveProof proof;
    if (!proof.SetClientSize(width, height))
      FileError("cannot make a view of " + std::to_string(width) + "x" + std::to_string(height));
    ApplyWaterProofOption(proof, shown, waterfall * 10);
    if (!saveOption.empty() && !SaveOptionFile(saveOption, option))
      FileError("cannot write option file '" + saveOption + "'");
    std::string error;
    const bool written = png ? WritePng(*proof.backing(), output, &error)
                             : WritePpm(*proof.backing(), output, &error);
    if (!written) FileError("cannot write '" + output + "': " + error);
    return 0;
  }

  CAAStatic display;
  if (!display.PreSubclassWindow(width, height)) FileError(kPictureFailedMessage);
  {
    // The window as the first paint leaves it: its background colour.
    plat::ClientDC dc(&display);
    dc.FillSolidRect(display.GetClientRect(), option.m_clrBack);
  }
  ApplyOptionToDisplay(option, display);
  if (display.m_nAntiType == kModeTypeIII && !display.m_bStrokeFont &&
      display.OversampledCharHeight() > plat::kMaxCharHeight)
    std::fprintf(stderr,
                 "satin-render: the oversampled text would be %lld pixels high, more than the "
                 "%d the platform rasterises: it is not drawn\n",
                 static_cast<long long>(display.OversampledCharHeight()), plat::kMaxCharHeight);

  if (!saveOption.empty() && !SaveOptionFile(saveOption, option))
    FileError("cannot write option file '" + saveOption + "'");
  std::string error;
  const bool written = png ? WritePng(*display.backing(), output, &error)
                           : WritePpm(*display.backing(), output, &error);
  if (!written) FileError("cannot write '" + output + "': " + error);
  return 0;
}
