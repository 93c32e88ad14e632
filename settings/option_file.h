// Option files: one settings record as text, one "<key>="value"" line per
// field, code page 932 bytes with CR LF line ends (the caption-utf8 and
// fontface-utf8 lines' values UTF-8).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/option_item.h"

// The largest option file read: far above any real one (a full caption is
// under 100 KB).
constexpr std::int64_t kMaxOptionFileSize = 16 * 1024 * 1024;

// Overlays `record` with the keys found in the file. A caption whose line
// has no closing double quote goes on over the following lines up to the
// first double quote, each line break (CR CR LF as SaveOptionFile writes it,
// CR LF or LF) becoming CR LF; one that never closes leaves the caption as
// it was. False for an empty path, a file that cannot be opened, that is
// not a regular file or is larger than kMaxOptionFileSize, or a read error;
// the record is then unchanged and `error` (when given) says why.
//
// The caption is read into the record as UTF-8: from `caption-utf8` where
// its code page 932 form is the file's `caption` (a file whose caption
// another program edited keeps that edit), else from `caption`. The same
// for `fontface-utf8`, kept as m_strFontFaceUtf8 where it is `fontface`'s
// whole form. Invalid UTF-8 in either is replaced by U+FFFD, and `warning`
// (when given) says so; it is emptied otherwise.
bool LoadOptionFile(const std::string& path, COptionItem& record, std::string* error = nullptr,
                    std::string* warning = nullptr);

// Writes the 14 lines of the record, and a line for each of hinting,
// gamma, lcd-order, lcd-filter, stem-darkening and layout whose value is
// not the default's, and for each of fontstyle and variation that is not
// empty (a reader that does not know them passes them by). The caption's
// line holds its code page 932 form ("?" for a character the code page
// cannot hold); only when that loses a character does a caption-utf8 line
// follow with the whole caption in UTF-8 (its line breaks as the caption's),
// and a fontface-utf8 line with m_strFontFaceUtf8 when it is set. The new text goes to a
// temporary file
// beside the target, which replaces the target only once it is completely on
// disk: on any failure the previous file is left as it was (and no new file
// is left behind), the result is false and `error` (when given) says why.
//
// Where the folder takes no new file (or lets us replace no file of another
// owner) but the file itself is readable and writable, the file is written
// in place instead: its old bytes are read first, the new ones written over
// them, the length set, the file synced. When any of that fails the old
// bytes are written back the same way. The old text is lost only when
// writing it back fails as well (a device that takes no write at all), or
// when the program dies half way.
bool SaveOptionFile(const std::string& path, const COptionItem& record, std::string* error = nullptr);

// The system calls through which SaveOptionFile reaches the file system,
// each the system's own unless replaced. Tests replace them to make each
// call fail in turn.
struct OptionFileCalls {
  std::function<char*(const char* path, char* resolved)> realpath;
  std::function<int(const char* path, struct ::stat* st)> stat;
  std::function<int(char* pattern)> mkstemp;
  std::function<int(int fd, mode_t mode)> fchmod;
  std::function<int(const char* path, int flags)> open;
  std::function<ssize_t(int fd, void* buffer, std::size_t size)> read;
  std::function<ssize_t(int fd, const void* buffer, std::size_t size)> write;
  std::function<off_t(int fd, off_t offset, int whence)> lseek;
  std::function<int(int fd, off_t length)> ftruncate;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
};
// The system's own calls.
OptionFileCalls SystemFileCalls();
// The calls SaveOptionFile uses now.
OptionFileCalls& SaveFileCalls();

// The value of `key` in `line`: the text between "<key>="" and the next
// double quote, or empty.
std::string GetOptionValue(std::string_view key, std::string_view line);

// One line, ending in a single line feed.
std::string FormatOptionLine(std::string_view key, std::string_view value);
std::string FormatOptionLine(std::string_view key, std::int32_t value);

// The folder of the running program, with its trailing separator.
std::string GetModuleDirectory();

// satin's folder in the user's configuration: $XDG_CONFIG_HOME/satin/, or
// ~/.config/satin/ when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. With its trailing separator; empty when there is no home folder.
std::string UserOptionDirectory();

// The default option file, read at start-up and by Default, and where Load
// and Save start: "option.dat" beside the program when it is there (a
// build tree, a program kept in a folder of its own), else "option.dat" in
// UserOptionDirectory() (an installed program, whose folder is not the
// user's), else beside the program.
std::string DefaultOptionFilePath(const std::string& programDirectory = GetModuleDirectory());

// The decimal value of a text as the run time's atoi reads it: leading
// blanks, an optional sign, digits up to the first other character; no
// digits give 0. A value beyond 32 bits gives INT_MAX or INT_MIN.
std::int32_t ParseDecimal(std::string_view text);
