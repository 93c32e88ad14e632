// Where DrawText puts each line and each character. The device context's text
// output and the oversampling renderer's ink counting both lay text out here,
// so that they place every glyph on the same pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "platform/types.h"
#include "platform/utf8.h"

namespace plat {

// Text is UTF-8.
//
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
  // A line feed byte is never part of a longer UTF-8 sequence.
  std::int64_t top = box.top;
  std::size_t start = 0;
  int lines = 1;
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', start)) {
    if (top < stopY) emit(text.substr(start, i - start), static_cast<int>(top));
    top += lineHeight;
    ++lines;
    start = i + 1;
  }
  if (top < stopY) emit(text.substr(start), static_cast<int>(top));
  return lines;
}

// Calls fn(key, penX, rise) for each glyph of a line drawn from x: penX the
// pen position of the glyph, rise how far above the baseline it sits (0
// but in a shaped line). One advance per character, each character its own
// key; for a font whose rendering is shaped, the glyphs of Shape, in visual
// order. Stops once the pen reaches stopX (no glyph starts further left
// than one em before its pen position).
template <class Fn>
void ForEachCharacter(const FontInstance& font, std::string_view line, int x, std::int64_t stopX,
                      Fn&& fn) {
  if (font.rendering().shaped) {
    for (const FontInstance::ShapedGlyph& g : font.Shape(line).glyphs) {
      const std::int64_t pen = x + g.x;
      if (pen >= stopX + font.pixelHeight()) break;
      fn(g.key, pen, g.rise);
    }
    return;
  }
  std::int64_t pen = x;
  std::size_t i = 0;
  while (i < line.size() && pen < stopX + font.pixelHeight()) {
    std::size_t n = 0;
    const char32_t c = utf8::Decode(line.data() + i, line.size() - i, &n);
    i += n;
    fn(c, pen, 0);
    pen += font.Advance(c);
  }
}

}  // namespace plat
