#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/utf8.h"

namespace plat::cp932 {
namespace {

// iconv descriptors are not reentrant: each conversion opens its own.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Every code of the code page decoded once with iconv: index = byte for
// single-byte codes, lead << 8 | trail for two-byte codes. The two-byte
// codes of a lead byte are decoded when a text first has that lead byte:
// all of them take thousands of conversions, and most texts need a few rows.
class DecodeTable {
 public:
  DecodeTable() : cd_("UTF-32LE", "CP932") {
    codes_.fill(kInvalid);
    for (unsigned b = 0; b < 0x100; ++b) {
      if (IsRuntimeLeadByte(static_cast<std::uint8_t>(b))) continue;
      const char c = static_cast<char>(b);
      codes_[b] = One(&c, 1);
    }
  }

  char32_t Single(std::uint8_t b) const { return codes_[b]; }

  char32_t Pair(std::uint8_t lead, std::uint8_t trail) {
    std::call_once(rows_[lead], [&] {
      for (unsigned t = 0x40; t <= 0xFC; ++t) {
        if (!IsTrailByte(static_cast<std::uint8_t>(t))) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(t)};
        codes_[static_cast<unsigned>(lead) << 8 | t] = One(pair, 2);
      }
    });
    return codes_[static_cast<unsigned>(lead) << 8 | trail];
  }

 private:
  // One code; called only under the row's once-flag (or in the
  // constructor), so one descriptor serves every row.
  char32_t One(const char* in, std::size_t n) {
    std::lock_guard lock(mutex_);
    if (!cd_.ok()) return kInvalid;
    cd_.reset();
    char* src = const_cast<char*>(in);
    std::uint32_t out[2] = {};
    char* dst = reinterpret_cast<char*>(out);
    std::size_t inLeft = n, outLeft = sizeof out;
    if (iconv(cd_.get(), &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1))
      return kInvalid;
    if (inLeft != 0 || outLeft != sizeof out - 4) return kInvalid;
    return out[0];
  }

  std::array<char32_t, 65536> codes_{};  // a lead byte's row: written once, under rows_[lead]
  std::array<std::once_flag, 256> rows_;
  std::mutex mutex_;
  Iconv cd_;  // guarded by mutex_
};

DecodeTable& Table() {
  static DecodeTable table;
  return table;
}

// Length of the UTF-8 sequence that starts with b, 1 for a stray byte.
std::size_t Utf8Length(std::uint8_t b) {
  if (b >= 0xF0 && b <= 0xF4) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC2) return 2;
  return 1;
}

}  // namespace

unsigned SjisToJis(unsigned code) {
  const unsigned lead = (code >> 8) & 0xFF;
  const unsigned trail = code & 0xFF;
  if (code > 0xFFFF || !IsRuntimeLeadByte(static_cast<std::uint8_t>(lead)) ||
      !IsTrailByte(static_cast<std::uint8_t>(trail)))
    return 0;
  // Each lead byte holds two JIS rows: trail bytes below 0x9F the odd row,
  // the rest the even one.
  unsigned row = (lead - (lead <= 0x9F ? 0x70u : 0xB0u)) * 2;
  unsigned cell;
  if (trail < 0x9F) {
    row -= 1;
    cell = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  } else {
    cell = trail - 0x7E;
  }
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  return row << 8 | cell;
}

char32_t Decode(const char* text, std::size_t size, std::size_t* length) {
  *length = 0;
  if (size == 0) return kInvalid;
  const auto b = static_cast<std::uint8_t>(text[0]);
  if (!IsRuntimeLeadByte(b)) {
    *length = 1;
    return Table().Single(b);
  }
  if (size < 2) {
    *length = 1;
    return kInvalid;
  }
  const auto t = static_cast<std::uint8_t>(text[1]);
  if (!IsTrailByte(t)) {
    // A lead byte before a byte that cannot follow it: the lead byte alone is
    // the bad character, the next one starts afresh.
    *length = 1;
    return kInvalid;
  }
  *length = 2;
  return Table().Pair(b, t);
}

std::string ToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t i = 0;
  while (i < sjis.size()) {
    std::size_t n = 0;
    const char32_t c = Decode(sjis.data() + i, sjis.size() - i, &n);
    utf8::Append(out, c == kInvalid ? utf8::kReplacement : c);
    i += n;
  }
  return out;
}


std::string FromUtf8(std::string_view utf8, std::string* unheld) { return FromUtf8Replacing(utf8, "?", unheld); }

std::string FromUtf8Replacing(std::string_view utf8, std::string_view replacement, std::string* unheld) {
  std::string out;
  out.reserve(utf8.size());
  Iconv cd("CP932", "UTF-8");
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t n = Utf8Length(b);
    bool wellFormed = n > 1 && n <= utf8.size() - i;
    for (std::size_t k = 1; wellFormed && k < n; ++k)
      wellFormed = (static_cast<std::uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
    if (!wellFormed) {
      out += replacement;
      if (unheld) unheld->append("\xEF\xBF\xBD");
      ++i;
      continue;
    }
    char* src = const_cast<char*>(utf8.data() + i);
    char buf[8];
    char* dst = buf;
    std::size_t inLeft = n, outLeft = sizeof buf;
    bool held = cd.ok();
    if (held) {
      cd.reset();
      held = iconv(cd.get(), &src, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
             inLeft == 0;
    }
    if (held) {
      out.append(buf, static_cast<std::size_t>(dst - buf));
    } else {
      out += replacement;
      if (unheld) unheld->append(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string ExpandTabs(std::string_view text, int tabWidth) {
  std::string out;
  out.reserve(text.size());
  const std::size_t tab = static_cast<std::size_t>(std::max(tabWidth, 0));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (IsLeadByte(b)) {
      out += text[i];
      if (i + 1 < text.size()) out += text[++i];
    } else if (b == '\t') {
      out.append(tab, ' ');
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace plat::cp932
