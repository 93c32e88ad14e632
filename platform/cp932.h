// Code page 932 (Shift_JIS as Windows has it): byte classes, the JIS X 0208
// conversion and the conversions to and from Unicode. Text inside satin is
// UTF-8 (platform/utf8.h); code page 932 is where its byte rules are kept:
// the option file's caption and face lines, face names, the stroke font's
// JIS X 0208 addressing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::cp932 {

// The scanners' rule: a byte 0x81..0x9F or 0xE0..0xFF starts a two-byte
// character and the byte after it is skipped.
constexpr bool IsLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
}

// The run-time library's rule (the code page's own): 0x81..0x9F, 0xE0..0xFC.
constexpr bool IsRuntimeLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A valid second byte of a two-byte character: 0x40..0x7E, 0x80..0xFC.
constexpr bool IsTrailByte(std::uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The text with every tab that is a character of its own (not the second
// byte of a two-byte character, by the scanners' rule) replaced by
// `tabWidth` spaces (a fixed count, not up to a tab stop).
std::string ExpandTabs(std::string_view text, int tabWidth);

// Shift_JIS code (lead byte << 8 | trail byte) to JIS X 0208 code (row byte
// << 8 | cell byte, both 0x21..0x7E). 0 when the code is not a valid
// two-byte code or lies outside the 94 x 94 JIS grid.
unsigned SjisToJis(unsigned code);

// Unicode code point of the character at text[0..], reading at most `size`
// bytes and stepping by the code page's own lead-byte rule. `*length`
// receives the bytes used (1 or 2). A lone lead byte at the end, an unknown
// code or an invalid sequence gives kInvalid (never reads past `size`).
inline constexpr char32_t kInvalid = 0xFFFFFFFFu;
char32_t Decode(const char* text, std::size_t size, std::size_t* length);

// UTF-8 to code page 932. A character the code page cannot hold becomes "?",
// as does an invalid UTF-8 sequence; when `unheld` is given, each such
// character is appended to it (in UTF-8; an invalid byte as U+FFFD).
std::string FromUtf8(std::string_view utf8, std::string* unheld = nullptr);

// The same with `replacement` in place of each "?" above.
std::string FromUtf8Replacing(std::string_view utf8, std::string_view replacement, std::string* unheld = nullptr);

// Code page 932 to UTF-8. A byte sequence without a meaning becomes U+FFFD.
std::string ToUtf8(std::string_view sjis);

}  // namespace plat::cp932
