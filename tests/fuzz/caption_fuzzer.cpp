// libFuzzer target: captions. The first bytes choose the mode (FreeType's
// two too, with a hinting mode, an LCD order and filter and a gamma),
// path, factor, size and passes; the rest is the caption, once as UTF-8 through the code
// page conversion (as typed text arrives) and once as raw code page 932
// bytes (as an option file holds it), drawn on the display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "render/aa_static.h"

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

  const std::string fromUtf8 = plat::cp932::FromUtf8(bytes);
  const std::string back = plat::cp932::ToUtf8(bytes);  // any bytes
  (void)back;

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
  display.SetDrawFont("IPAGothic", tenths);  // hinted as asked
  for (const std::string& caption : {fromUtf8, std::string(bytes)}) {
    display.SetDrawText(caption);
    display.m_bMultiLine = true;
    display.Redraw();
    display.m_bMultiLine = false;
    display.Redraw();
  }
  return 0;
}
