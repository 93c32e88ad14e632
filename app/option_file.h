// Option files: one settings record as text, one "<key>="value"" line per
// field, code page 932 bytes with CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/option_item.h"

// The largest option file read: far above any real one (a full caption is
// under 100 KB).
constexpr std::int64_t kMaxOptionFileSize = 16 * 1024 * 1024;

// Overlays `record` with the keys found in the file. False for an empty
// path, a file that cannot be opened, that is not a regular file or is
// larger than kMaxOptionFileSize, or a read error; the record is then
// unchanged and `error` (when given) says why.
bool LoadOptionFile(const std::string& path, COptionItem& record, std::string* error = nullptr);

// Writes the 14 lines of the record. The previous file is replaced only once
// the new one is completely on disk: on any failure it is left as it was and
// the result is false.
bool SaveOptionFile(const std::string& path, const COptionItem& record);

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
