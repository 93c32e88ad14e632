// libFuzzer target: option files, loaded as the Load button loads them and
// rendered small in one view that the file's size chooses: the display on
// the file's own path, the display on the other path, or the WaterProof
// view. A redraw is most of an input's time; drawing one view leaves
// libFuzzer's mutations of the size to reach the other two. The stroke
// font has a glyph set of a few glyphs (、Ａあ漢), so that a file choosing
// it is drawn.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/apply_option.h"
#include "settings/option_file.h"
#include "strokefont/glyph_set.h"
#include "waterproof/wave_proof.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetGlyphSetPath(SATIN_FUZZ_GLYPH_SET);
  if (!DefaultGlyphSet()) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as a regular file the loader can open by name.
  const int fd = memfd_create("option.dat", 0);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  COptionItem option;
  const bool loaded = LoadOptionFile("/proc/self/fd/" + std::to_string(fd), option);
  close(fd);
  if (!loaded) return 0;
  // The caption is read as the text box holds it: every line break CR LF,
  // whatever the file's line ends.
  const std::string& caption = option.m_strCaption;
  for (std::size_t i = caption.find('\n'); i != std::string::npos; i = caption.find('\n', i + 1))
    if (i == 0 || caption[i - 1] != '\r') __builtin_trap();

  if (size % 3 != 2) {
    if (size % 3 == 1) option.m_nWinOptimize = !option.m_nWinOptimize;
    CAAStatic display;
    display.PreSubclassWindow(48, 24);
    ApplyOptionToDisplay(option, display);
  } else {
    CWaveProof proof;
    proof.SetClientSize(40, 30);
    option.m_strCaption = WaterProofCaption(option.m_strCaption);
    proof.Show(WaterProofValues(option, 60 + static_cast<int>(size % 67) * 10));
  }
  return 0;
}
