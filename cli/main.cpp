// satin-render: renders satin's text display without a window and writes it
// as an image, from an option file and settings given on the command line.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/image_file.h"
#include "cli/render_options.h"
#include "cli/value_warnings.h"
#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/dialog_units.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "platform/ui_language.h"
#include "render/contact_sheet.h"
#include "render/coverage_score.h"
#include "render/magnify.h"
#include "render/sheet_view.h"
#include "res/main_dialog.h"
#include "res/waterproof_dialog.h"
#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "settings/record_face.h"
#include "settings/sheet_option.h"
#include "strokefont/glyph_set.h"
#include "waterproof/wave_proof.h"

namespace {

constexpr int kFileError = 1;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "satin-render: %s\n", message.c_str());
  return status;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "satin-render: %s\n", message.c_str());
}

// What the output cannot show as asked: values whose invalid UTF-8 became
// U+FFFD (the keys, a line each), a face that is drawn with another
// (`drawn`, as satin's font list shows it) or a stroke font without glyphs.
void WarnAboutText(const std::string& invalid, const COptionItem& option, const std::string& drawn) {
  for (std::size_t start = 0; start < invalid.size();) {
    const std::size_t end = std::min(invalid.find('\n', start), invalid.size());
    Warn("--" + invalid.substr(start, end - start) + " is not valid UTF-8: its bad bytes are drawn as U+FFFD");
    start = end + 1;
  }
  const std::string& face = option.m_strFontFace;
  if (face == kStrokeFontFace) {
    if (!DefaultGlyphSet())
      Warn("the stroke font has no glyph set (give one with --stroke-font): no text is drawn");
    return;
  }
  if (face.empty()) return;
  // The faces as the display's font gets them: 31 bytes at most.
  plat::LOGFONT lf, drawnLf;
  lf.SetFaceName(face);
  drawnLf.SetFaceName(drawn);
  const plat::FaceMatch match = plat::MatchFace(lf.lfFaceName);
  const plat::FaceMatch used = drawn == kStrokeFontFace ? plat::FaceMatch{} : plat::MatchFace(drawnLf.lfFaceName);
  if (match.installed && match.path == used.path && match.index == used.index) return;
  const std::string instead = drawn == kStrokeFontFace ? "the stroke font is used instead"
                              : used.family.empty()    ? "no font is found"
                                                       : "'" + used.family + "' is used instead";
  if (!match.installed) {
    Warn("the font '" + plat::cp932::ToUtf8(lf.lfFaceName) + "' is not installed; " + instead);
  } else {
    Warn("the font '" + plat::cp932::ToUtf8(lf.lfFaceName) +
         "' is not in satin's font list (it does not cover Japanese; --font-file adds its file); " + instead);
  }
}

// The size of the view being rendered at 96 dpi: the WaterProof control in
// its dialog, or the display control in the main dialog.
void DefaultSize(bool waterfall, int& width, int& height) {
  // The control the image stands for, in its dialog's units.
  const auto size = [](std::span<const res::DialogItem> dialog, int id, const char* font, int points) {
    const plat::DialogBaseUnits units = plat::MeasureDialogBaseUnits(font, points * 10);
    for (const res::DialogItem& item : dialog)
      if (item.id == id) return plat::DialogUnitsToPixels(units, plat::RECT{0, 0, item.w, item.h});
    return plat::RECT{};
  };
  const plat::RECT px =
      waterfall ? size(res::kWaterProofDialog, res::kWaveProofId, res::kWaterProofDialogFont,
                       res::kWaterProofDialogFontPoints)
                : size(res::kMainDialog, res::kDisplayId, res::kMainDialogFont, res::kMainDialogFontPoints);
  width = px.Width();
  height = px.Height();
}

// The score lines go where the image does not.
void PrintScore(const RenderOptions& o, const std::string& line) {
  std::fprintf(o.output == "-" ? stderr : stdout, "%s\n", line.c_str());
}

// A row's name in the score lines.
std::string ModeKey(const SheetRow& row) {
  const std::string factor = std::to_string(1 << (row.overType + 1)) + "x";
  if (row.strokeFont) return "stroke-" + (row.antiType == kModeOff ? std::string("plain") : factor);
  switch (row.antiType) {
    case kModeTypeI:
      return "type1";
    case kModeTypeII:
      return "type2";
    case kModeTypeIII:
      return "type3-" + factor;
    case kModeFreeTypeGray:
      return "freetype-gray";
    case kModeFreeTypeLcd:
      return "freetype-lcd";
    default:
      return "plain";
  }
}

// An image magnified for --zoom, or the reason it cannot be made.
std::unique_ptr<plat::Bitmap> Zoomed(const plat::Bitmap& image, int zoom, std::string* why) {
  const std::int64_t w = std::int64_t{image.width()} * zoom, h = std::int64_t{image.height()} * zoom;
  if (w > kMaxImageSide || h > kMaxImageSide || w * h > plat::Bitmap::kMaxPixels) {
    *why = "the image magnified " + std::to_string(zoom) + " times would be " + std::to_string(w) +
           "x" + std::to_string(h) + " pixels, more than " + std::to_string(kMaxImageSide) +
           " a side or " + std::to_string(plat::Bitmap::kMaxPixels) + " in all";
    return nullptr;
  }
  auto out = plat::Bitmap::Create(static_cast<int>(w), static_cast<int>(h));
  if (!out) {
    *why = "cannot make an image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    return nullptr;
  }
  Magnification m;
  m.zoom = zoom;
  m.from = image.bounds();
  Magnify(image, m, *out, out->bounds());
  return out;
}

// The settings with the caption cut to its first line, under every mode at
// every size, in one image.
int RenderSheet(const RenderOptions& o, const COptionItem& option,
                const std::function<bool()>& saveOption,
                const std::function<int(const plat::Bitmap&)>& writeImage) {
  const ContactSheetContent content = SheetContent(option, o.sizes);
  const ContactSheetLayout layout = LayoutContactSheet(content);
  const ContactSheetLayout magnified = ZoomedLayout(layout, o.zoom);
  if (!layout.Fits() || !magnified.Fits())
    return Fail(2, "the sheet would be " + std::to_string(magnified.width) + "x" +
                       std::to_string(magnified.height) + " pixels, more than " +
                       std::to_string(kMaxSheetSide) + " a side or " +
                       std::to_string(kMaxSheetPixels) + " in all: give fewer or smaller --sizes" +
                       (o.zoom > 1 ? ", a smaller --zoom" : "") + " or a shorter first line");
  // The cells' ideals, for their differences.
  std::unique_ptr<plat::Bitmap> ideals;
  if (o.difference) {
    ideals = plat::Bitmap::Create(static_cast<int>(layout.width), static_cast<int>(layout.height));
    if (!ideals)
      return Fail(kFileError, "cannot make an image of " + std::to_string(layout.width) + "x" +
                                  std::to_string(layout.height) + " pixels");
  }
  const ApplySheetCell apply = SheetCellApplier(option, content.text);
  // Progress once the sheet has taken a second, then at most once a second.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point shown{};
  std::vector<std::string> scores;
  auto progress = [&](int done, int total, const SheetCell& cell) {
    scores.push_back("mode=" + ModeKey(content.rows[cell.row]) +
                     " size=" + std::to_string(content.sizes[cell.column]) + " " +
                     cell.score.ToString());
    const Clock::time_point now = Clock::now();
    if (now - start < std::chrono::seconds(1)) return;
    if (done < total && shown != Clock::time_point{} && now - shown < std::chrono::seconds(1))
      return;
    if (done == total && shown == Clock::time_point{}) return;
    shown = now;
    std::fprintf(stderr, "satin-render: sheet %d/%d\n", done, total);
  };
  auto sheet = RenderContactSheet(content, layout, apply, progress, {}, ideals.get());
  if (sheet && (o.zoom > 1 || o.difference)) {
    const SheetPictures pictures{sheet.get(), ideals.get(), &layout, nullptr};
    sheet = PresentWholeSheet(
        pictures, SheetView{o.zoom, o.difference ? SheetPicture::kDifference : SheetPicture::kRendering, 0});
  }
  if (!sheet)
    return Fail(kFileError, "cannot make an image of " + std::to_string(magnified.width) + "x" +
                                std::to_string(magnified.height) + " pixels");
  if (!saveOption()) return kFileError;
  const int status = writeImage(*sheet);
  if (status == 0 && o.score)
    for (const std::string& line : scores) PrintScore(o, line);
  return status;
}

// The user's font files: one that cannot be used is a bad argument.
int AddFontFiles(const RenderOptions& o) {
  for (const std::string& path : o.fontFiles) {
    plat::CheckedFontFile file;
    if (plat::AddFontFile(path, &file) != plat::FontFileProblem::kNone)
      return Fail(2, "cannot use font file '" + path + "': " + plat::FontFileProblemText(file));
  }
  return 0;
}

int ListFaces(const RenderOptions& o) {
  if (const int status = AddFontFiles(o)) return status;
  PrintFaceList(stdout, stderr);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Fail(kFileError, "cannot write the list");
}

int Render(const RenderOptions& o) {
  // The user's font files first.
  if (const int status = AddFontFiles(o)) return status;
  int width = o.width, height = o.height;
  if (width == 0) DefaultSize(o.waterfall != 0, width, height);
  plat::SetScreenDpiY(o.dpi);
  if (!o.strokeFont.empty()) {
    SetGlyphSetPath(o.strokeFont);
    if (!DefaultGlyphSet()) return Fail(kFileError, GlyphSetError());
  }
  COptionItem option;
  std::string why;
  std::string fileWarning;
  if (o.optionFile && !LoadOptionFile(*o.optionFile, option, &why, &fileWarning))
    return Fail(kFileError, "cannot read option file '" + *o.optionFile + "': " + why);
  if (!fileWarning.empty()) Warn("option file '" + *o.optionFile + "': " + fileWarning);
  std::string unheld;
  ApplySettings(o.settings, option, &unheld);
  // Drawn as satin shows the record when it starts with it: with the face
  // its font list shows, the anti-aliasing switch off and one drawing pass,
  // unless the command line sets those two. The record itself is saved as
  // given.
  COptionItem drawn = option;
  drawn.m_strFontFace = RecordFace(option.m_strFontFace, FontListFaces());
  const auto given = [&](std::string_view key) {
    return std::any_of(o.settings.begin(), o.settings.end(), [&](const RenderSetting& s) { return s.key == key; });
  };
  if (!given("ttf-antion")) drawn.m_nTtfAntion = 0;
  if (!given("abst-range")) drawn.m_nAbstRange = 1;
  WarnAboutText(unheld, option, drawn.m_strFontFace);
  // The style and axes, as satin draws them in that face.
  std::vector<std::string> styleNotes;
  const RecordStyleChoice style =
      RecordStyle(drawn.m_strFontFace, option.m_strFontStyle, option.m_strVariation, &styleNotes);
  drawn.m_strFontStyle = style.style;
  drawn.m_strVariation = style.variation;
  for (const std::string& note : styleNotes) Warn(note);
  for (const std::string& warning :
       UnusualValueWarnings(drawn, WarnedKeys{o.waterfall == 0 && !o.sheet, !o.sheet}))
    Warn(warning);

  auto saveOption = [&]() {
    errno = 0;
    if (o.saveOption.empty() || SaveOptionFile(o.saveOption, option)) return true;
    Fail(kFileError, "cannot write option file '" + o.saveOption + "'" +
                         (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
    return false;
  };
  auto writeImage = [&](const plat::Bitmap& bitmap) {
    std::string error;
    if (WriteImageFile(bitmap, o.format, o.output, &error)) return 0;
    return Fail(kFileError, "cannot write '" + o.output + "': " + error);
  };

  if (o.sheet) return RenderSheet(o, drawn, saveOption, writeImage);

  if (o.waterfall != 0) {
    // What a double-click on the display opens: the settings with the
    // caption cut to its first line (the text box holds CR LF line ends).
    COptionItem shown = drawn;
    shown.m_strCaption = WaterProofCaption(shown.m_strCaption);
    CWaveProof proof;
    if (!proof.SetClientSize(width, height))
      return Fail(kFileError,
                  "cannot make a view of " + std::to_string(width) + "x" + std::to_string(height));
    proof.Show(WaterProofValues(shown, o.waterfall * 10));
    std::unique_ptr<plat::Bitmap> zoomed;
    if (o.zoom > 1) {
      std::string tooLarge;
      zoomed = Zoomed(*proof.backing(), o.zoom, &tooLarge);
      if (!zoomed) return Fail(2, tooLarge);
    }
    if (!saveOption()) return kFileError;
    return writeImage(zoomed ? *zoomed : *proof.backing());
  }

  CAAStatic display;
  if (!display.PreSubclassWindow(width, height)) return Fail(kFileError, kPictureFailedMessage);
  {
    // The window as the first paint leaves it: its background colour.
    plat::ClientDC dc(&display);
    dc.FillSolidRect(display.GetClientRect(), drawn.m_clrBack);
  }
  ApplyOptionToDisplay(drawn, display);
  if (display.m_nAntiType == kModeTypeIII && !display.m_bStrokeFont &&
      display.OversampledCharHeight() > plat::kMaxCharHeight)
    Warn("the oversampled text would be " + std::to_string(display.OversampledCharHeight()) +
         " pixels high, more than the " + std::to_string(plat::kMaxCharHeight) +
         " the platform rasterises: it is not drawn");
  const IdealText ideal = o.score || o.difference ? IdealImage(display, width, height) : IdealText{};
  const plat::Bitmap* image = display.backing();
  std::unique_ptr<plat::Bitmap> difference, zoomed;
  if (o.difference) {
    if (ideal.image) difference = DifferenceImage(*display.backing(), *ideal.image);
    if (!difference) return Fail(kFileError, kPictureFailedMessage);
    image = difference.get();
  }
  if (o.zoom > 1) {
    std::string tooLarge;
    zoomed = Zoomed(*image, o.zoom, &tooLarge);
    if (!zoomed) return Fail(2, tooLarge);
    image = zoomed.get();
  }
  if (!saveOption()) return kFileError;
  const int status = writeImage(*image);
  if (status == 0 && o.score) PrintScore(o, ScoreAgainst(*display.backing(), ideal).ToString());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit makes a write fail (and the partial image go) instead
  // of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The words the images hold (the sheet's heading) are in satin's language
  // under the same locale.
  plat::SetInterfaceLanguage(plat::UiLanguageOfEnvironment());
  const auto parsed = ParseRenderArguments(argc, argv);
  if (const auto* error = std::get_if<RenderArgumentError>(&parsed))
    return Fail(error->status, error->message);
  const RenderOptions& options = std::get<RenderOptions>(parsed);
  switch (options.action) {
    case RenderOptions::Action::kHelp:
      PrintRenderUsage(stdout);
      return 0;
    case RenderOptions::Action::kVersion:
      std::printf("satin-render %s\n", SATIN_VERSION);
      return 0;
    case RenderOptions::Action::kListFaces:
      return ListFaces(options);
    case RenderOptions::Action::kRender:
      break;
  }
  return Render(options);
}
