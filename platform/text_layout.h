// Where DrawText puts each line and each character. The device context's text
// output and the oversampling renderer's ink counting both lay text out here,
// so that they place every glyph on the same pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/types.h"

namespace plat {

// Calls fn(line, left, top) for each line DrawText makes of `text` in `box`
// (device coordinates): one line per line feed (format 0), or the whole text
// as one line (DT_SINGLELINE), vertically centred with DT_VCENTER and
// horizontally with DT_CENTER. Lines whose top is at or below stopY are not
// reported. Returns the number of lines.
template <class Fn>
int ForEachTextLine(const FontInstance& font, std::string_view text, const RECT& box,
                    unsigned format, int stopY, Fn&& fn) {
  const int lineHeight = font.metrics().tmHeight;
  auto emit = [&](std::string_view line, int top) {
    if (top >= stopY) return;
    int left = box.left;
    if (format & DT_CENTER) left = box.left + (box.Width() - TextWidth(font, line)) / 2;
    fn(line, left, top);
  };
  if (format & DT_SINGLELINE) {
    int top = box.top;
    if (format & DT_VCENTER) top = box.top + (box.Height() - lineHeight) / 2;
    emit(text, top);
    return 1;
  }
  // The scan steps over both bytes of a two-byte character, so that no
  // second byte is taken for a line feed (0x0A never is one).
  std::int64_t top = box.top;
  std::size_t start = 0, i = 0;
  int lines = 1;
  while (i < text.size()) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == '\n') {
      if (top < stopY) emit(text.substr(start, i - start), static_cast<int>(top));
      top += lineHeight;
      ++lines;
      start = ++i;
      continue;
    }
    const bool pair = cp932::IsRuntimeLeadByte(b) && i + 1 < text.size() &&
                      cp932::IsTrailByte(static_cast<std::uint8_t>(text[i + 1]));
    i += pair ? 2 : 1;
  }
  if (top < stopY) emit(text.substr(start), static_cast<int>(top));
  return lines;
}

// Calls fn(character, penX) for each character of a line drawn from x, penX
// being the pen position before the character. Stops once the pen reaches
// stopX (no glyph starts further left than one em before its pen position).
template <class Fn>
void ForEachCharacter(const FontInstance& font, std::string_view line, int x, std::int64_t stopX,
                      Fn&& fn) {
  std::int64_t pen = x;
  std::size_t i = 0;
  while (i < line.size() && pen < stopX + font.pixelHeight()) {
    std::size_t n = 0;
    const char32_t c = cp932::Decode(line.data() + i, line.size() - i, &n);
    i += n;
    fn(c, pen);
    pen += font.Advance(c);
  }
}

}  // namespace plat
