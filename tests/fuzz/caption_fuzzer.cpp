// libFuzzer target: captions. The first bytes choose the mode, path, factor,
// size and passes; the rest is the caption, once as UTF-8 through the code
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
  static constexpr int kModes[] = {0, 1, 2, 3, 99, 7};
  const int mode = kModes[data[0] % 6];
  const int path = data[0] / 6 % 2;
  const int overType = data[1] % 6;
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
  for (const std::string& caption : {fromUtf8, std::string(bytes)}) {
    display.SetDrawText(caption);
    display.m_bMultiLine = true;
    display.Redraw();
    display.m_bMultiLine = false;
    display.Redraw();
  }
  return 0;
}
