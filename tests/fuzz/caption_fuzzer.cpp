// libFuzzer target: captions. The first bytes choose the mode (FreeType's
// two too, with a hinting mode, an LCD order and filter and a gamma),
// path, factor, size, passes, the layout (one advance per character, or
// shaped), which text is drawn and on how many lines; the rest is the
// caption, converted every way: made valid UTF-8 as the text box and the
// command line make it, read back from code page 932 (as an option file's
// caption arrives), and as the stroke font's codes. The display draws one
// of the three texts (the valid UTF-8, the bytes as they come, or the code
// page's), on several lines or on one, and, when asked, with the stroke
// font: a redraw is most of an input's time, and drawing one leaves
// libFuzzer's mutations of the first bytes to reach the others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/utf8.h"
#include "render/aa_static.h"
#include "render/display_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static constexpr int kModes[] = {0, 1, 2, 3, 99, 7, 4, 5};
  const int mode = kModes[data[0] % 8];
  const int path = data[0] / 8 % 2;
  const int overType = data[1] % 6;
  const int hinting = data[1] / 6 % 5;
  const int lcd = data[0] / 16 % 4;
  const int tenths = 60 + data[2] % 67 * 10;
  const int passes = data[3] % 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

  const std::string valid = plat::utf8::Sanitize(bytes);
  const std::string fromCp932 = plat::cp932::ToUtf8(bytes);  // any bytes
  const std::string stroke = CStrokeFont::TextOf(bytes);
  (void)stroke;

  CAAStatic display;
  display.PreSubclassWindow(40, 24);
  display.SetDrawFont("IPAGothic", tenths);
  display.m_nAntiType = mode;
  display.m_nWinOptimize = path;
  display.m_nOverType = overType;
  display.m_nAbstRange = passes;
  display.m_nLcdOrder = lcd;
  display.m_nLcdFilter = lcd;
  display.m_nGamma = data[3] / 4 % 2 ? 220 : 100;
  display.m_nStemDarkening = data[3] / 8 % 2;
  display.m_nHinting = hinting;
  display.m_nLayout = data[3] / 16 % 2;
  display.SetDrawFont("IPAGothic", tenths);  // hinted and laid out as asked
  const int text = data[0] / 64 % 3;
  display.SetDrawText(text == 0 ? std::string_view(valid) : text == 1 ? bytes : std::string_view(fromCp932));
  display.m_bMultiLine = data[3] / 64 % 2 == 0;
  display.Redraw();
  if (data[3] / 32 % 2) {
    display.SetDrawFont(kStrokeFontFace, tenths);
    display.Redraw();
  }
  return 0;
}
