#include "settings/option_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace {

// Every key the reader knows, in the order it tries them.
enum class Field {
  kCaption, kFontFace, kFontSize, kTextColor, kBackColor, kAntiType, kSikiiLevel,
  kRangeType, kGraLevel, kWinOptimize, kAbstRange, kAfterDraw, kOverType, kSfAntion,
  kTtfAntion, kLineLevel,
  kHinting, kGamma, kLcdOrder, kLcdFilter, kStemDarkening,
  kFontStyle, kVariation,
  kLayout, kCaptionUtf8, kFontFaceUtf8,
};

struct Key {
  const char* name;
  Field field;
  bool written;  // the writer leaves out sf-antion and ttf-antion (and fontstyle and variation when empty)
  // Written only when the record's value is not the default's: files with
  // the defaults stay as they were.
  bool unlessDefault = false;
};

constexpr Key kKeys[] = {
    {"caption", Field::kCaption, true},          {"fontface", Field::kFontFace, true},
    {"font-size", Field::kFontSize, true},       {"text-color", Field::kTextColor, true},
    {"back-color", Field::kBackColor, true},     {"anti-type", Field::kAntiType, true},
    {"sikii-level", Field::kSikiiLevel, true},   {"range-type", Field::kRangeType, true},
    {"gra-level", Field::kGraLevel, true},       {"win-optimize", Field::kWinOptimize, true},
    {"abst-range", Field::kAbstRange, true},     {"after-draw", Field::kAfterDraw, true},
    {"over-type", Field::kOverType, true},       {"sf-antion", Field::kSfAntion, false},
    {"ttf-antion", Field::kTtfAntion, false},    {"line-level", Field::kLineLevel, true},
    {"hinting", Field::kHinting, true, true},       {"gamma", Field::kGamma, true, true},
    {"lcd-order", Field::kLcdOrder, true, true},    {"lcd-filter", Field::kLcdFilter, true, true},
    {"stem-darkening", Field::kStemDarkening, true, true},
    {"fontstyle", Field::kFontStyle, true},      {"variation", Field::kVariation, true},
    {"layout", Field::kLayout, true, true},
    {"caption-utf8", Field::kCaptionUtf8, true}, {"fontface-utf8", Field::kFontFaceUtf8, true},
};

// The integer field of a key, for a record that may be const.
template <class Record>
auto IntegerField(Record& r, Field f) -> decltype(&r.m_nFontSize) {
  switch (f) {
    case Field::kFontSize: return &r.m_nFontSize;
    case Field::kAntiType: return &r.m_nAntiType;
    case Field::kSikiiLevel: return &r.m_nSikiiLevel;
    case Field::kRangeType: return &r.m_nRangeType;
    case Field::kGraLevel: return &r.m_nGraLevel;
    case Field::kWinOptimize: return &r.m_nWinOptimize;
    case Field::kAbstRange: return &r.m_nAbstRange;
    case Field::kAfterDraw: return &r.m_nAfterDraw;
    case Field::kOverType: return &r.m_nOverType;
    case Field::kSfAntion: return &r.m_nSfAntion;
    case Field::kTtfAntion: return &r.m_nTtfAntion;
    case Field::kLineLevel: return &r.m_nLineLevel;
    case Field::kHinting: return &r.m_nHinting;
    case Field::kGamma: return &r.m_nGamma;
    case Field::kLcdOrder: return &r.m_nLcdOrder;
    case Field::kLcdFilter: return &r.m_nLcdFilter;
    case Field::kStemDarkening: return &r.m_nStemDarkening;
    case Field::kLayout: return &r.m_nLayout;
    default: return nullptr;
  }
}

// The texts a file gives, as it holds them: the caption and the face in
// code page 932, their whole forms in UTF-8 (as read, unchecked). Each is
// applied to the record once the whole file is read.
struct FileTexts {
  bool hasCaption = false, hasCaptionUtf8 = false, hasFace = false, hasFaceUtf8 = false;
  std::string caption, captionUtf8, face, faceUtf8;
};

void ApplyLine(std::string_view line, COptionItem& r, FileTexts& texts) {
  for (const Key& key : kKeys) {
    std::string value = GetOptionValue(key.name, line);
    if (value.empty()) continue;
    switch (key.field) {
      case Field::kCaption:
        texts.caption = std::move(value);
        texts.hasCaption = true;
        break;
      case Field::kCaptionUtf8:
        // Its own rule below: UTF-8 is not read by code page 932's scanner.
        break;
      case Field::kFontFaceUtf8:
        // Read whole by Utf8Value.
        break;
      case Field::kFontFace:
        r.m_strFontFace = std::move(value);
        texts.hasFace = true;
        break;
      case Field::kFontStyle: r.m_strFontStyle = std::move(value); break;
      case Field::kVariation: r.m_strVariation = std::move(value); break;
      case Field::kTextColor: r.m_clrText = static_cast<plat::COLORREF>(ParseDecimal(value)); break;
      case Field::kBackColor: r.m_clrBack = static_cast<plat::COLORREF>(ParseDecimal(value)); break;
      default: *IntegerField(r, key.field) = ParseDecimal(value); break;
    }
  }
}

// Index of the first occurrence of `needle` in `text` at a character
// boundary, stepping over both bytes of each two-byte character (a lead
// byte takes the next byte with it, whatever it is); npos if none.
std::size_t FindAtCharacter(std::string_view text, std::string_view needle) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, needle.size()) == needle) return i;
    i += plat::cp932::IsRuntimeLeadByte(static_cast<std::uint8_t>(text[i])) ? 2 : 1;
  }
  return std::string_view::npos;
}

// Index of the first occurrence of `needle` in UTF-8 text: byte by byte, as
// no byte of a longer sequence is ASCII.
std::size_t FindInUtf8(std::string_view text, std::string_view needle) { return text.find(needle); }

// The value of a key whose value is UTF-8 (caption-utf8, fontface-utf8) in
// a line: as GetOptionValue, scanning bytes instead of code page 932
// characters; false when the line has none (or an empty one).
bool Utf8Value(std::string_view key, std::string_view line, std::string* value) {
  std::string prefix = "<";
  prefix.append(key);
  prefix += ">=\"";
  const std::size_t at = FindInUtf8(line, prefix);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = line.substr(at + prefix.size());
  const std::size_t quote = FindInUtf8(rest, "\"");
  if (quote == std::string_view::npos || quote == 0) return false;
  value->assign(rest.substr(0, quote));
  return true;
}

// A caption of several lines: the writer writes the text box's CR LF as they
// are, so the caption's line has no closing double quote and its text goes
// on over the following lines, up to the first double quote. Each line is
// read by the usual rules as well, so a caption that never closes keeps the
// caption the record had and takes no other key with it. The caption's
// line is scanned by code page 932's rule, the whole caption's
// (caption-utf8) byte by byte.
class CaptionLines {
 public:
  CaptionLines(std::string_view prefix, bool utf8) : kPrefix(prefix), m_utf8(utf8) {}

  // A line as read, without its line feed, before the usual rules read it:
  // the caption, if one is open, takes its text up to the first double
  // quote, or all of it, and once closed goes to *value (*found set).
  void Read(std::string_view line, std::string* value, bool* found) {
    if (!m_open) return;
    const std::string_view text = Text(line);
    const std::size_t quote = Find(text, "\"");
    m_value += "\r\n";
    m_value.append(text.substr(0, quote));
    if (quote == std::string_view::npos) return;
    *value = std::move(m_value);
    *found = true;
    m_value.clear();
    m_open = false;
  }

  // The same line, after the usual rules have read it: a caption without a
  // closing double quote opens here (where those rules found no value).
  void Start(std::string_view line) {
    const std::string_view text = Text(line);
    const std::size_t at = Find(text, kPrefix);
    if (at == std::string_view::npos) return;
    const std::string_view rest = text.substr(at + kPrefix.size());
    if (Find(rest, "\"") != std::string_view::npos) return;
    m_value.assign(rest);
    m_open = true;
  }

 private:
  std::size_t Find(std::string_view text, std::string_view needle) const {
    return m_utf8 ? FindInUtf8(text, needle) : FindAtCharacter(text, needle);
  }

  const std::string_view kPrefix;
  const bool m_utf8;

  // A line's text before its line break, which is CR CR LF as the writer
  // makes it, CR LF or LF: up to two carriage returns before the line feed
  // go with it. The text ends at a NUL byte, as a C string holds it.
  static std::string_view Text(std::string_view line) {
    for (int i = 0; i < 2 && !line.empty() && line.back() == '\r'; ++i) line.remove_suffix(1);
    return line.substr(0, line.find('\0'));
  }

  bool m_open = false;
  std::string m_value;
};

// The error of the first call that failed: the calls that clean up after
// it may change errno, but not what the caller is told.
struct Failure {
  int error = 0;
  bool Set(int e) {
    if (error == 0) error = e != 0 ? e : EIO;
    return false;
  }
};

// Writes the whole text at the file's position; a write that stops short is
// continued, one interrupted before writing anything is repeated.
bool WriteAll(const OptionFileCalls& f, int fd, std::string_view text, Failure& failure) {
  while (!text.empty()) {
    const ssize_t w = f.write(fd, text.data(), text.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return failure.Set(errno);
    if (w == 0) return failure.Set(ENOSPC);  // a write that takes nothing: no room
    if (static_cast<std::size_t>(w) > text.size()) return failure.Set(EIO);
    text.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
}

bool Sync(const OptionFileCalls& f, int fd, Failure& failure) {
  while (f.fsync(fd) != 0)
    if (errno != EINTR) return failure.Set(errno);
  return true;
}

// The descriptor is gone afterwards whatever the result. An interrupted
// close has released it too (Linux), after a sync that succeeded.
bool Close(const OptionFileCalls& f, int fd, Failure& failure) {
  if (f.close(fd) == 0 || errno == EINTR) return true;
  return failure.Set(errno);
}

// The whole file, up to kMaxOptionFileSize bytes.
bool ReadAll(const OptionFileCalls& f, int fd, std::string& bytes, Failure& failure) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = f.read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure.Set(errno);
    if (n == 0) return true;
    if (static_cast<std::size_t>(n) > sizeof buffer) return failure.Set(EIO);
    if (static_cast<std::int64_t>(bytes.size()) + n > kMaxOptionFileSize) return failure.Set(EFBIG);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The file's content becomes `bytes`: written from the start over what is
// there, cut to their length, synced.
bool Rewrite(const OptionFileCalls& f, int fd, std::string_view bytes, Failure& failure) {
  if (f.lseek(fd, 0, SEEK_SET) != 0) return failure.Set(errno);
  if (!WriteAll(f, fd, bytes, failure)) return false;
  if (f.ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return failure.Set(errno);
  return Sync(f, fd, failure);
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The existing file written again in place: for a file in a folder that
// takes no new file. The new text is written over the old one, never after
// a cut, so that blocks the file holds stay its own; on any failure the old
// bytes are written back.
bool WriteInPlace(const OptionFileCalls& f, const std::string& target, std::string_view text, Failure& failure) {
  const int fd = f.open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return failure.Set(errno);
  std::string old;
  if (!ReadAll(f, fd, old, failure)) {
    Failure ignored;
    Close(f, fd, ignored);
    return false;
  }
  Failure ignored;
  if (!Rewrite(f, fd, text, failure)) {
    Rewrite(f, fd, old, ignored);
    Close(f, fd, ignored);
    return false;
  }
  if (Close(f, fd, failure)) return true;
  // The descriptor is gone: the old text goes back through a new one.
  const int again = f.open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (again >= 0) {
    Rewrite(f, again, old, ignored);
    Close(f, again, ignored);
  }
  return false;
}

// The longest name a folder entry may have on the usual file systems.
constexpr std::size_t kMaxNameLength = 255;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::int32_t ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::int64_t{INT32_MAX} + 1) {
      value = std::int64_t{INT32_MAX} + 1;  // saturated; keep scanning nothing further
      break;
    }
  }
  if (negative) return static_cast<std::int32_t>(std::max<std::int64_t>(-value, INT32_MIN));
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
}

std::string GetOptionValue(std::string_view key, std::string_view line) {
  std::string prefix = "<";
  prefix.append(key);
  prefix += ">=\"";
  const std::size_t at = FindAtCharacter(line, prefix);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + prefix.size());
  const std::size_t quote = FindAtCharacter(rest, "\"");
  if (quote == std::string_view::npos) return {};
  return std::string(rest.substr(0, quote));
}

std::string FormatOptionLine(std::string_view key, std::string_view value) {
  std::string line = "<";
  line.append(key);
  line += ">=\"";
  line.append(value);
  line += "\"\n";
  return line;
}

std::string FormatOptionLine(std::string_view key, std::int32_t value) {
  return FormatOptionLine(key, std::to_string(value));
}

namespace {

// A whole form (UTF-8) that stands for a code page 932 one: with its bad
// bytes replaced (and a warning), taken when the code page holds it as
// that form; empty when it does not stand for it.
std::string WholeForm(std::string_view key, const std::string& utf8, const std::string& cp932, std::string* warning) {
  bool replaced = false;
  std::string whole = plat::utf8::Sanitize(utf8, &replaced);
  if (replaced && warning) {
    if (!warning->empty()) *warning += '\n';
    *warning += std::string(key) + ": invalid UTF-8 replaced by U+FFFD";
  }
  if (plat::cp932::FromUtf8(whole) != cp932) return {};
  return whole;
}

void ApplyTexts(const FileTexts& texts, COptionItem& r, std::string* warning) {
  if (texts.hasCaption) {
    // The whole caption where it is the caption's own: another program that
    // edited the caption left a whole form of the old one behind.
    std::string whole = texts.hasCaptionUtf8 ? WholeForm("caption-utf8", texts.captionUtf8, texts.caption, warning)
                                             : std::string();
    r.m_strCaption = whole.empty() ? plat::cp932::ToUtf8(texts.caption) : std::move(whole);
  }
  if (texts.hasFace || texts.hasFaceUtf8) {
    std::string whole = texts.hasFaceUtf8 ? WholeForm("fontface-utf8", texts.faceUtf8, r.m_strFontFace, warning)
                                          : std::string();
    // Only a name the code page loses a character of is kept whole.
    r.m_strFontFaceUtf8 = plat::cp932::ToUtf8(r.m_strFontFace) == whole ? std::string() : std::move(whole);
  }
}

}  // namespace

bool LoadOptionFile(const std::string& path, COptionItem& record, std::string* error, std::string* warning) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  // Opened without waiting: a named pipe that nobody writes to would hold
  // the open for ever. Reads of a regular file never wait either way.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  File file(fdopen(fd, "rb"));
  if (!file) {
    const int e = errno;
    close(fd);
    return fail(std::strerror(e));
  }
  // Only a regular file of a sensible size: not a device, a pipe or a
  // folder, nothing that never ends.
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  if (st.st_size > kMaxOptionFileSize) return fail("larger than " + std::to_string(kMaxOptionFileSize) + " bytes");

  // Lines are applied to a copy, which replaces the record only when the
  // whole file has been read.
  COptionItem result = record;
  FileTexts texts;
  CaptionLines caption("<caption>=\"", false), captionUtf8("<caption-utf8>=\"", true);
  std::string line;
  auto endLine = [&] {
    caption.Read(line, &texts.caption, &texts.hasCaption);
    captionUtf8.Read(line, &texts.captionUtf8, &texts.hasCaptionUtf8);
    // Text mode reads CR LF as LF; a lone CR stays. The line is the text up
    // to its first NUL byte, as a C string holds it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = std::string_view(line).substr(0, line.find('\0'));
    ApplyLine(text, result, texts);
    if (Utf8Value("caption-utf8", text, &texts.captionUtf8)) texts.hasCaptionUtf8 = true;
    if (Utf8Value("fontface-utf8", text, &texts.faceUtf8)) texts.hasFaceUtf8 = true;
    caption.Start(line);
    captionUtf8.Start(line);
    line.clear();
  };
  char buffer[65536];
  std::size_t n;
  std::int64_t total = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    total += static_cast<std::int64_t>(n);
    if (total > kMaxOptionFileSize) return fail("larger than " + std::to_string(kMaxOptionFileSize) + " bytes");
    const char* p = buffer;
    const char* end = buffer + n;
    while (p < end) {
      const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (!lf) {
        line.append(p, end);
        break;
      }
      line.append(p, static_cast<const char*>(lf));
      endLine();
      p = static_cast<const char*>(lf) + 1;
    }
  }
  if (std::ferror(file.get())) return fail(std::strerror(errno ? errno : EIO));
  if (!line.empty()) endLine();
  if (warning) warning->clear();
  ApplyTexts(texts, result, warning);
  record = std::move(result);
  return true;
}

OptionFileCalls SystemFileCalls() {
  OptionFileCalls c;
  c.realpath = [](const char* path, char* resolved) { return ::realpath(path, resolved); };
  c.stat = [](const char* path, struct ::stat* st) { return ::stat(path, st); };
  c.mkstemp = [](char* pattern) { return ::mkstemp(pattern); };
  c.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
  c.open = [](const char* path, int flags) { return ::open(path, flags); };
  c.read = [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); };
  c.write = [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); };
  c.lseek = [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); };
  c.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  c.fsync = [](int fd) { return ::fsync(fd); };
  c.close = [](int fd) { return ::close(fd); };
  c.rename = [](const char* from, const char* to) { return std::rename(from, to); };
  c.unlink = [](const char* path) { return ::unlink(path); };
  return c;
}

OptionFileCalls& SaveFileCalls() {
  static OptionFileCalls calls = SystemFileCalls();
  return calls;
}

bool SaveOptionFile(const std::string& path, const COptionItem& record, std::string* error) {
  Failure failure;
  auto fail = [&](const char* why = nullptr) {
    if (error) *error = why ? why : std::strerror(failure.error);
    if (!why) errno = failure.error;
    return false;
  };
  if (path.empty()) return fail("no file name");
  const OptionFileCalls& f = SaveFileCalls();

  // The bytes of the file: every line feed of the formatted lines becomes
  // CR LF, as a text-mode stream writes it.
  std::string text;
  const COptionItem defaults;
  // The caption in code page 932, "?" for what it cannot hold; then whole,
  // only when that loses something: a character it cannot hold, or one it
  // holds as another's code (U+301C WAVE DASH as U+FF5E's). The face name's
  // whole form only where it is the name's.
  const std::string whole = plat::utf8::Sanitize(record.m_strCaption);
  const std::string caption = plat::cp932::FromUtf8(whole);
  const bool captionLoses = plat::cp932::ToUtf8(caption) != whole;
  const bool faceWhole = !record.m_strFontFaceUtf8.empty() &&
                         plat::cp932::FromUtf8(record.m_strFontFaceUtf8) == record.m_strFontFace &&
                         plat::cp932::ToUtf8(record.m_strFontFace) != record.m_strFontFaceUtf8;
  for (const Key& key : kKeys) {
    if (!key.written) continue;
    if (key.unlessDefault && *IntegerField(record, key.field) == *IntegerField(defaults, key.field)) continue;
    std::string line;
    switch (key.field) {
      case Field::kCaption: line = FormatOptionLine(key.name, caption); break;
      case Field::kCaptionUtf8:
        if (captionLoses) line = FormatOptionLine(key.name, whole);
        break;
      case Field::kFontFaceUtf8:
        if (faceWhole) line = FormatOptionLine(key.name, plat::utf8::Sanitize(record.m_strFontFaceUtf8));
        break;
      case Field::kFontFace: line = FormatOptionLine(key.name, record.m_strFontFace); break;
      case Field::kFontStyle:
        if (!record.m_strFontStyle.empty()) line = FormatOptionLine(key.name, record.m_strFontStyle);
        break;
      case Field::kVariation:
        if (!record.m_strVariation.empty()) line = FormatOptionLine(key.name, record.m_strVariation);
        break;
      case Field::kTextColor:
        line = FormatOptionLine(key.name, static_cast<std::int32_t>(record.m_clrText));
        break;
      case Field::kBackColor:
        line = FormatOptionLine(key.name, static_cast<std::int32_t>(record.m_clrBack));
        break;
      default:
        line = FormatOptionLine(key.name, *IntegerField(record, key.field));
        break;
    }
    for (char c : line) {
      if (c == '\n') text += '\r';
      text += c;
    }
  }

  // Write beside the target and move over it: a failure at any point leaves
  // the old file as it was. A link is followed, so the link stays a link.
  // A name that does not exist yet is taken as it is; one that cannot be
  // resolved for any other reason is not written at all.
  std::string target = path;
  errno = 0;
  if (char* real = f.realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  } else if (errno != ENOENT) {
    failure.Set(errno);
    return fail();
  }
  // Only a regular file is ever replaced: anything else at the path (a
  // folder, a device, a pipe) is refused, and so is a file whose kind
  // cannot be learnt.
  struct stat st {};
  bool exists = true;
  if (f.stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      failure.Set(errno);
      return fail();
    }
    exists = false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      failure.Set(EISDIR);
      return fail();
    }
    return fail("not a regular file");
  }
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary name stays within the longest name a folder takes, however
  // long the target's name is.
  const std::string suffix = ".XXXXXX";
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." +
                     base.substr(0, kMaxNameLength - 1 - suffix.size()) + suffix;
  const int fd = f.mkstemp(temp.data());
  if (fd < 0) {
    // A folder that takes no new file may still hold a file we can write.
    const int mkstempError = errno;
    if (exists && IsPermissionError(mkstempError)) return WriteInPlace(f, target, text, failure) || fail();
    failure.Set(mkstempError);
    return fail();
  }
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  // A mode that cannot be kept is no reason to fail: file systems without
  // modes refuse every change of mode.
  (void)f.fchmod(fd, mode);
  bool ok = WriteAll(f, fd, text, failure) && Sync(f, fd, failure);
  ok = Close(f, fd, failure) && ok;
  if (!ok) {
    f.unlink(temp.c_str());
    return fail();
  }
  if (f.rename(temp.c_str(), target.c_str()) == 0) return true;
  // A folder may let us make a file but not replace one we do not own (the
  // sticky bit): the file itself may still be writable.
  const int renameError = errno;
  f.unlink(temp.c_str());
  if (exists && IsPermissionError(renameError)) return WriteInPlace(f, target, text, failure) || fail();
  failure.Set(renameError);
  return fail();
}

std::string GetModuleDirectory() { return plat::ExecutableDirectory(); }

std::string UserOptionDirectory() {
  auto folder = [](std::string base, const char* below) {
    if (base.back() != '/') base += '/';
    return base + below;
  };
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return folder(config, "satin/");
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  return folder(home, ".config/satin/");
}

std::string DefaultOptionFilePath(const std::string& programDirectory) {
  std::string dir = programDirectory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string beside = dir + "option.dat";
  struct stat st {};
  if (::stat(beside.c_str(), &st) == 0) return beside;
  const std::string user = UserOptionDirectory();
  return user.empty() ? beside : user + "option.dat";
}
