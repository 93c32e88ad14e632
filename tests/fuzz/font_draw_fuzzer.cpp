// libFuzzer target: font files drawn. The bytes are written to a file,
// checked and added as the user's font file (font_file_fuzzer fuzzes that
// part alone), and one of its faces draws a short line in one way that a
// hash of the bytes chooses: plain, without anti-aliasing, TYPE I, TYPE II,
// TYPE III at one factor, FreeType's grayscale or LCD rendering (with a
// hinting mode, an LCD order and filter, stem darkening and a gamma), the
// ideal text and its score, the waterfall, or, when the file names itself
// the face the stroke font measures its lines with, the stroke font; with
// one advance per character or shaped, in the face's own style or one of
// its family's styles with the axes at their ends. The display and the
// WaterProof view are made once and kept; each input makes its fonts once,
// as the program makes them from the file, and lets them go at its end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "font_input.h"
#include "platform/cp932.h"
#include "platform/face_style.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"
#include "render/display_settings.h"
#include "render/glyph_runs.h"
#include "settings/apply_option.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_font.h"
#include "strokefont/stroke_glyph_cache.h"
#include "waterproof/wave_proof.h"

namespace {

constexpr int kWidth = 48, kHeight = 24;

enum class Way { kPlain, kOff, kTypeI, kTypeII, kTypeIII, kGray, kLcd, kIdeal, kWaterfall, kStroke, kCount };

struct Views {
  CAAStatic display;
  CWaveProof proof;
  bool ready = false;
  // The view is two lines high: every line of the waterfall is a size of
  // its own, with fonts made for it (the file's and the fallback's), at
  // five times the cost of a drawing on the display.
  Views() { ready = display.PreSubclassWindow(kWidth, kHeight) && proof.SetClientSize(64, 24); }
};

Views& TheViews() {
  static Views views;
  return views;
}

// Takes choices one after another from a hash of the input.
class Choices {
 public:
  explicit Choices(std::size_t hash) : rest_(hash) {}
  // 0 to n - 1.
  std::size_t Take(std::size_t n) {
    const std::size_t v = rest_ % n;
    rest_ /= n;
    return v;
  }
  int TakeInt(int n) { return static_cast<int>(Take(static_cast<std::size_t>(n))); }

 private:
  std::size_t rest_;
};

// The style of the face's family that a choice names: none (the face the
// name finds), the family's first style, or its second with each axis at
// one end.
void ChooseStyle(const std::string& face, int which, COptionItem& option) {
  if (which == 0) return;
  const plat::FamilyStyles family = plat::FaceFamilyStyles(face);
  const std::size_t i = static_cast<std::size_t>(which - 1);
  if (i >= family.styles.size()) return;
  option.m_strFontStyle = plat::cp932::FromUtf8(family.styles[i].name);
  if (which == 2) {
    const plat::FaceAxes axes = plat::AxesOfFace(family.styles[i].face);
    std::vector<plat::AxisValue> values;
    for (std::size_t a = 0; a < axes.axes.size() && a < 8; ++a)
      values.push_back({axes.axes[a].tag, a % 2 ? axes.axes[a].minimum : std::int32_t{0x7FFFFFFF}});
    option.m_strVariation = plat::VariationText(values);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A glyph set of a few glyphs (Ａ and あ among them) for the stroke
  // font, before the views attach the default one.
  SetGlyphSetPath(SATIN_FUZZ_GLYPH_SET);
  if (!TheViews().ready || !DefaultGlyphSet()) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::WriteFontFile(data, size)) return 0;
  const plat::CheckedFontFile file = plat::CheckFontFile(fuzz::FontPath());
  if (!file.ok() || !plat::AddFontFile(file)) return 0;

  // What to draw, from every byte: each input is drawn one way, the same
  // way every time.
  Choices choice(std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size)));
  auto way = static_cast<Way>(choice.Take(static_cast<std::size_t>(Way::kCount)));
  // The waterfall, the costliest way, half as often as the others.
  if (way == Way::kWaterfall && choice.Take(2) != 0) way = Way::kPlain;
  // 2x to 64x; 32x and 64x, ten times the cost of the others (their glyphs
  // take the path of large glyphs), half as often.
  static constexpr int kOverTypes[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5};
  const int overType = kOverTypes[choice.Take(10)];
  static constexpr int kSizes[] = {70, 90, 120};
  int tenths = kSizes[choice.Take(3)];
  // TYPE III at 32x and 64x draws at the smallest size: 288 and 576 pixels
  // a line are large glyphs already.
  if ((way == Way::kTypeIII || way == Way::kIdeal) && overType >= 4) tenths = kSizes[0];
  const std::string& face = file.faces[choice.Take(file.faces.size())].listName;
  if (way == Way::kStroke && plat::MatchFace(CStrokeFont::MeasureFace()).path != fuzz::FontPath())
    way = Way::kPlain;

  COptionItem option;
  // Latin letters with overhangs and a ligature's pair, a character from
  // the fallback font, and one that no font has.
  option.m_strCaption = "AgWfi\u3042\U0010FFFD";
  option.m_strFontFace = way == Way::kStroke ? kStrokeFontFace : face;
  option.m_nFontSize = tenths;
  option.m_nWinOptimize = choice.TakeInt(2);
  option.m_nOverType = overType;
  option.m_nLayout = choice.TakeInt(2);
  option.m_nHinting = choice.TakeInt(5);
  option.m_nLcdOrder = choice.TakeInt(4);
  option.m_nLcdFilter = choice.TakeInt(4);
  option.m_nStemDarkening = choice.TakeInt(2);
  option.m_nGamma = choice.TakeInt(2) ? 180 : 100;
  if (way != Way::kStroke) ChooseStyle(face, choice.TakeInt(3), option);
  static constexpr int kAntiTypes[] = {kModePlain, kModeTypeI, kModeTypeII, kModeTypeIII, kModeFreeTypeGray,
                                       kModeFreeTypeLcd};
  switch (way) {
    case Way::kPlain: option.m_nAntiType = kModePlain; break;
    case Way::kOff: option.m_nTtfAntion = 0; break;
    case Way::kTypeI: option.m_nAntiType = kModeTypeI; break;
    case Way::kTypeII: option.m_nAntiType = kModeTypeII; break;
    case Way::kTypeIII: option.m_nAntiType = kModeTypeIII; break;
    case Way::kGray: option.m_nAntiType = kModeFreeTypeGray; break;
    case Way::kLcd: option.m_nAntiType = kModeFreeTypeLcd; break;
    default: option.m_nAntiType = kAntiTypes[choice.Take(6)]; break;
  }

  Views& views = TheViews();
  if (way == Way::kWaterfall) {
    // From 6 points. The size labels are oversampled in every mode, here at
    // 2x to 8x: at 32x and 64x a waterfall took two to four times as long.
    option.m_nOverType = overType % 3;
    views.proof.Show(WaterProofValues(option, 60));
  } else {
    ApplyOptionToDisplay(option, views.display);
    if (way == Way::kIdeal || way == Way::kStroke) {
      const IdealText ideal = IdealImage(views.display, kWidth, kHeight);
      (void)ScoreAgainst(*views.display.backing(), ideal);
    }
  }

  // The file goes, and with it the fonts made from it: the views turn to
  // the stroke font, which makes no font (an installed face would make one
  // for the input's hinting and layout: a tenth of an input's time), and
  // the glyphs kept for the file's fonts go too.
  plat::ForgetFontFiles();
  views.display.SetDrawFont(kStrokeFontFace, 90);
  views.proof.SetDrawFont(kStrokeFontFace, 90);
  CGlyphRuns::ClearCache();
  CStrokeGlyphCache::Clear();
  return 0;
}
