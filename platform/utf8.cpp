#include "platform/utf8.h"

#include <cstdint>

namespace plat::utf8 {

char32_t Decode(const char* text, std::size_t size, std::size_t* length) {
  *length = 0;
  if (size == 0) return kReplacement;
  *length = 1;
  const auto b0 = static_cast<std::uint8_t>(text[0]);
  if (b0 < 0x80) return b0;
  std::size_t n = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, c = b0 & 0x1Fu, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, c = b0 & 0x0Fu, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, c = b0 & 0x07u, least = 0x10000;
  } else {
    return kReplacement;
  }
  if (n > size) return kReplacement;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(text[k]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    c = c << 6 | (b & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
  *length = n;
  return c;
}

void Append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Sanitize(std::string_view text, bool* replaced) {
  if (replaced) *replaced = false;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 0;
    const char32_t c = Decode(text.data() + i, text.size() - i, &n);
    if (c == kReplacement && n == 1 && static_cast<std::uint8_t>(text[i]) >= 0x80) {
      // An ill-formed byte (a U+FFFD written out takes three).
      if (replaced) *replaced = true;
      Append(out, kReplacement);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

bool IsValid(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 0;
    const char32_t c = Decode(text.data() + i, text.size() - i, &n);
    if (c == kReplacement && n == 1 && static_cast<std::uint8_t>(text[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

std::string ExpandTabs(std::string_view text, int tabWidth) {
  std::string out;
  out.reserve(text.size());
  const std::size_t tab = static_cast<std::size_t>(tabWidth > 0 ? tabWidth : 0);
  for (const char c : text) {
    if (c == '\t') {
      out.append(tab, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

int CountLines(std::string_view text) {
  if (text.data() == nullptr) return 0;
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

std::string_view TakeLine(std::string_view& remaining) {
  const std::size_t k = remaining.find('\n');
  std::string_view line = remaining;
  if (k == std::string_view::npos) {
    remaining = remaining.substr(remaining.size());
  } else {
    line = remaining.substr(0, k);
    remaining.remove_prefix(k + 1);
  }
  return line;
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 0;
    out += Decode(text.data() + i, text.size() - i, &n);
    i += n;
  }
  return out;
}

}  // namespace plat::utf8
