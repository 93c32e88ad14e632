// libFuzzer target: font files. The bytes are written to a file and opened
// as the user's font file; whatever the check takes, each of its first two
// faces draws a short line on the display in every mode at a small size,
// with the ideal text and its score, and as a waterfall; so do its family's
// first two styles, the second with each axis at its ends and beyond, as
// the style list and the axis panel would have them. Then the file is
// forgotten again, so that every input meets the fonts as the program
// starts with them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"
#include "settings/apply_option.h"
#include "waterproof/wave_proof.h"

namespace {

const std::string& FontPath() {
  static const std::string path = "/tmp/satin-font-fuzz-" + std::to_string(getpid()) + ".font";
  return path;
}

bool WriteFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(FontPath().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void Draw(const std::string& face, const std::string& style = {}, const std::string& variation = {}) {
  COptionItem option;
  option.m_strFontStyle = style;
  option.m_strVariation = variation;
  // Latin letters with overhangs and a ligature's pair, a character from
  // the fallback font, and one that no font has.
  option.m_strCaption = "AgWfi\x82\xa0\xef\xbf";
  option.m_strFontFace = face;
  option.m_nFontSize = 90;
  option.m_nTtfAntion = 1;
  option.m_nOverType = 1;
  CAAStatic display;
  if (!display.PreSubclassWindow(48, 24)) return;
  for (int type : {1, 2, 3, 4, 5}) {
    option.m_nAntiType = type;
    ApplyOptionToDisplay(option, display);
  }
  // FreeType's other ways: every hinting mode, vertical LCD, light filter,
  // stem darkening, blending in light.
  COptionItem other = option;
  other.m_nLcdOrder = 3;
  other.m_nLcdFilter = 1;
  other.m_nStemDarkening = 1;
  other.m_nGamma = 180;
  for (int hinting = 1; hinting <= 4; ++hinting) {
    other.m_nHinting = hinting;
    other.m_nAntiType = hinting % 2 ? 5 : 4;
    ApplyOptionToDisplay(other, display);
  }
  option.m_nTtfAntion = 0;
  ApplyOptionToDisplay(option, display);
  const IdealText ideal = IdealImage(display, 48, 24);
  (void)ScoreAgainst(*display.backing(), ideal);

  CWaveProof proof;
  if (!proof.SetClientSize(64, 40)) return;
  proof.Show(WaterProofValues(option, 60));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!WriteFile(data, size)) return 0;
  const plat::CheckedFontFile file = plat::CheckFontFile(FontPath());
  if (file.ok() && plat::AddFontFile(file)) {
    for (std::size_t i = 0; i < file.faces.size() && i < 2; ++i) Draw(file.faces[i].listName);
    const plat::FamilyStyles family = plat::FaceFamilyStyles(file.faces.front().listName);
    for (std::size_t i = 0; i < family.styles.size() && i < 2; ++i) {
      const std::string style = plat::cp932::FromUtf8(family.styles[i].name);
      std::string variation;
      if (i == 1) {
        const plat::FaceAxes axes = plat::AxesOfFace(family.styles[i].face);
        std::vector<plat::AxisValue> values;
        for (std::size_t a = 0; a < axes.axes.size() && a < 8; ++a)
          values.push_back({axes.axes[a].tag, a % 2 ? axes.axes[a].minimum : std::int32_t{0x7FFFFFFF}});
        variation = plat::VariationText(values);
      }
      Draw(file.faces.front().listName, style, variation);
    }
  }
  plat::ForgetFontFiles();
  return 0;
}
