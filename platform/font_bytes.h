// The bytes of font files, as the faces made from them read them: each file
// in memory once while a face holds it. An installed file is mapped, so that
// only the pages FreeType reads are loaded (a Japanese face is megabytes,
// and start-up opens two of them before the first window shows). A file the
// user opened (ReadFontBytesWhole) is read whole instead: it may be
// rewritten while open (a font being made), and a mapping of a file cut
// short ends the program at the next glyph read past its new end.
//
// The lowest of the font layer's parts: it calls none of the others. Its
// one lock is taken last, after the registry of opened files' (font_file)
// and MatchFace's (font), and held for no call out of this unit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// The largest font file a user's file may be.
inline constexpr long long kMaxFontFileBytes = 256LL << 20;

// A font file in memory, mapped or read; immutable while it lives.
class FontBytes {
 public:
  FontBytes() = default;
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;
  ~FontBytes();

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend class FontBytesStore;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<unsigned char> read_;  // the bytes of a file read whole
  bool mapped_ = false;
};

// Why a file could not be read whole.
enum class FontReadProblem {
  kNone,
  kMissing,     // no such file
  kFolder,      // a folder, not a file
  kNotAFile,    // a device, a pipe or a socket
  kUnreadable,  // it cannot be read (the detail says why)
  kEmpty,       // it holds no bytes
  kTooLarge,    // more than kMaxFontFileBytes
};

// Reads a user's font file whole: a regular file, not empty, of at most
// kMaxFontFileBytes (read to its end, which may move while it is read). The
// system's words for an unreadable file go to `detail`.
FontReadProblem ReadFontFile(const std::string& path, std::vector<unsigned char>& data, std::string& detail);

// The bytes of the file at `path`, the same while any face holds them; read
// whole for a path given to ReadFontBytesWhole, else mapped. Null when the
// file cannot be had.
std::shared_ptr<const FontBytes> LoadFontBytes(const std::string& path);

// From now on the path's bytes are read whole, and what was read or mapped
// from it before is forgotten: the next face made from the path reads the
// file as it is now. Faces made before keep their bytes.
void ReadFontBytesWhole(const std::string& path);

// Forgets what was read from the path and that it is read whole.
void ForgetFontBytes(const std::string& path);

// Bytes already read (a user's file as it was checked), held as a file's.
std::shared_ptr<const FontBytes> MakeFontBytes(std::vector<unsigned char> data);

// From now on the path's bytes are `bytes`, whatever the file holds: a
// user's file as it was checked, so that a file rewritten or cut short
// afterwards changes nothing drawn until it is checked and kept again. What
// was read or mapped from the path before is forgotten, as by
// ReadFontBytesWhole. ForgetFontBytes lets them go.
void KeepFontBytes(const std::string& path, std::shared_ptr<const FontBytes> bytes);

// The paths forgotten (by any call above), in order, from the
// `seen`-th on; `seen` is set past them. For caches of faces, which drop
// the faces of those paths.
std::vector<std::string> ForgottenFontPaths(std::size_t& seen);

}  // namespace plat
