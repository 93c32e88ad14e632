#include "app/option_file.h"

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

namespace {

// Every key the reader knows, in the order it tries them.
enum class Field {
  kCaption, kFontFace, kFontSize, kTextColor, kBackColor, kAntiType, kSikiiLevel,
  kRangeType, kGraLevel, kWinOptimize, kAbstRange, kAfterDraw, kOverType, kSfAntion,
  kTtfAntion, kLineLevel,
};

struct Key {
  const char* name;
  Field field;
  bool written;  // the writer leaves out sf-antion and ttf-antion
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
    default: return nullptr;
  }
}

void ApplyLine(std::string_view line, COptionItem& r) {
  for (const Key& key : kKeys) {
    std::string value = GetOptionValue(key.name, line);
    if (value.empty()) continue;
    switch (key.field) {
      case Field::kCaption: r.m_strCaption = std::move(value); break;
      case Field::kFontFace: r.m_strFontFace = std::move(value); break;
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

bool LoadOptionFile(const std::string& path, COptionItem& record, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail(std::strerror(errno));
  // Only a regular file of a sensible size: not a device, a pipe or a
  // folder, nothing that never ends.
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  if (st.st_size > kMaxOptionFileSize) return fail("larger than " + std::to_string(kMaxOptionFileSize) + " bytes");

  // Lines are applied to a copy, which replaces the record only when the
  // whole file has been read.
  COptionItem result = record;
  std::string line;
  auto endLine = [&] {
    // Text mode reads CR LF as LF; a lone CR stays. The line is the text up
    // to its first NUL byte, as a C string holds it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t nul = line.find('\0');
    ApplyLine(std::string_view(line).substr(0, nul), result);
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
  record = std::move(result);
  return true;
}

bool SaveOptionFile(const std::string& path, const COptionItem& record) {
  if (path.empty()) return false;

  // The bytes of the file: every line feed of the formatted lines becomes
  // CR LF, as a text-mode stream writes it.
  std::string text;
  for (const Key& key : kKeys) {
    if (!key.written) continue;
    std::string line;
    switch (key.field) {
      case Field::kCaption: line = FormatOptionLine(key.name, record.m_strCaption); break;
      case Field::kFontFace: line = FormatOptionLine(key.name, record.m_strFontFace); break;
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
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // Only a regular file is ever replaced: anything else at the path (a
  // folder, a device, a pipe) is refused.
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  (void)fchmod(fd, mode);  // a mode that cannot be kept is no reason to fail
  bool ok = true;
  const char* p = text.data();
  std::size_t left = text.size();
  while (ok && left > 0) {
    const ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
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
