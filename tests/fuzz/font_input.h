// What the font-file fuzz targets share: an input's bytes as a font file
// the user opened, under one path per process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

// The file every input is written to. Short enough to be held inside a
// std::string without an allocation of its own, so that the paths the font
// layer keeps for a file leave nothing on the heap after an input: an input
// that allocates more than it frees has libFuzzer search the whole heap for
// a leak. Removed when the process exits.
inline const std::string& FontPath() {
  static const std::string path = "/tmp/sf" + std::to_string(getpid());
  static const bool removed = std::atexit([] { unlink(path.c_str()); }) == 0;
  (void)removed;
  return path;
}

// Writes the input to FontPath(); false when it cannot be written. The
// file is written over and then cut to the input's length, not emptied
// first: a file emptied and written again is flushed to the disk when it
// is closed (ext4 does so for files replaced that way), which took a tenth
// of an input's time.
inline bool WriteFontFile(const std::uint8_t* data, std::size_t size) {
  const int fd = open(FontPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0;
  return close(fd) == 0 && ok;
}

}  // namespace fuzz
