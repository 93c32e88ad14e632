// UTF-8, the form text has inside satin: decoding, checking and the line and
// tab rules of the text display. A line feed or a tab is never part of a
// longer sequence in UTF-8, so lines split at line feed bytes and tabs are
// found byte by byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// The code point at text[0..], reading at most `size` bytes; `*length`
// receives the bytes used (at least 1 when size > 0). A byte that starts no
// well-formed sequence (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value above U+10FFFF) is U+FFFD and uses one
// byte. Never reads past `size`.
char32_t Decode(const char* text, std::size_t size, std::size_t* length);

// One code point appended as UTF-8 (a surrogate or a value above U+10FFFF
// as U+FFFD).
void Append(std::string& out, char32_t c);

// The text with every ill-formed byte replaced by U+FFFD; `*replaced`
// (when given) tells whether there was one.
std::string Sanitize(std::string_view text, bool* replaced = nullptr);
bool IsValid(std::string_view text);

// The text with every tab replaced by `tabWidth` spaces (a fixed count, as
// the display expands them).
std::string ExpandTabs(std::string_view text, int tabWidth);

// 0 for a null text (default string_view), else 1 + the line feeds.
int CountLines(std::string_view text);

// Cuts the next line off `remaining`: up to its first line feed, which goes
// with it, or all of it.
std::string_view TakeLine(std::string_view& remaining);

// The code points of a text.
std::u32string Decode(std::string_view text);

}  // namespace plat::utf8
