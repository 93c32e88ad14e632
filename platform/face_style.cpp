#include "platform/face_style.h"

#include <algorithm>
#include <cstdlib>

namespace plat {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::int64_t kFixedOne = 65536;
constexpr std::int64_t kFixedMost = 0x7FFFFFFF;

}  // namespace

std::optional<AxisTag> ParseAxisTag(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  AxisTag tag = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c < 0x20 || c > 0x7E || c == ',' || c == '=') return std::nullopt;
    tag = tag << 8 | static_cast<unsigned char>(c);
  }
  if (text.front() == ' ') return std::nullopt;
  return tag;
}

std::string AxisTagText(AxisTag tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((tag >> shift) & 0xFF);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<std::int32_t> ParseFixed(std::string_view text) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t whole = 0;
  std::size_t i = 0, digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > 32768) return std::nullopt;
  }
  // The fraction as a numerator over 10^n: its first 12 digits, far more
  // than 1/65536 needs.
  std::int64_t numerator = 0, denominator = 1;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      if (denominator < 1000000000000LL) {
        numerator = numerator * 10 + (text[i] - '0');
        denominator *= 10;
      }
    }
  }
  if (i != text.size() || digits == 0) return std::nullopt;
  // The fraction in 1/65536: numerator * 65536 / denominator, rounded half
  // away from zero (under 2^57: no overflow).
  const std::int64_t scaled = numerator * kFixedOne;
  std::int64_t fraction = scaled / denominator;
  const std::int64_t rest = scaled % denominator;
  if (rest * 2 >= denominator) ++fraction;
  const std::int64_t magnitude = whole * kFixedOne + fraction;
  if (magnitude > kFixedMost + (negative ? 1 : 0)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string FixedText(std::int32_t value) {
  const bool negative = value < 0;
  const std::int64_t magnitude = negative ? -std::int64_t{value} : std::int64_t{value};
  const std::int64_t whole = magnitude / kFixedOne, part = magnitude % kFixedOne;
  for (int decimals = 0; decimals <= 5; ++decimals) {
    std::int64_t scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    // The fraction in 1/scale, rounded half up: part * scale / 65536.
    std::int64_t digits = (part * scale * 2 + kFixedOne) / (kFixedOne * 2);
    std::int64_t w = whole;
    if (digits == scale) {
      ++w;
      digits = 0;
    }
    std::string text = std::to_string(w);
    if (decimals > 0) {
      std::string fraction = std::to_string(digits);
      fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      if (!fraction.empty()) text += "." + fraction;
    }
    if (negative && text != "0") text.insert(0, "-");
    if (ParseFixed(text) == value) return text;
  }
  return std::to_string(whole);  // not reached: five decimals tell every 1/65536 apart
}

std::vector<AxisValue> ParseVariation(std::string_view text, std::vector<std::string>* bad) {
  std::vector<AxisValue> out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const auto tag = eq == std::string_view::npos ? std::nullopt : ParseAxisTag(Trim(item.substr(0, eq)));
    const auto value = eq == std::string_view::npos ? std::nullopt : ParseFixed(Trim(item.substr(eq + 1)));
    if (!tag || !value) {
      if (bad) bad->emplace_back(item);
      continue;
    }
    const auto same = std::find_if(out.begin(), out.end(), [&](const AxisValue& v) { return v.tag == *tag; });
    if (same != out.end()) {
      same->value = *value;
    } else {
      out.push_back(AxisValue{*tag, *value});
    }
  }
  return out;
}

std::string VariationText(const std::vector<AxisValue>& variation) {
  std::string text;
  for (const AxisValue& v : variation) {
    if (!text.empty()) text += ',';
    text += AxisTagText(v.tag) + "=" + FixedText(v.value);
  }
  return text;
}

std::int32_t ClampToAxis(const FontAxis& axis, std::int32_t value) {
  const std::int32_t low = std::min(axis.minimum, axis.maximum), high = std::max(axis.minimum, axis.maximum);
  return std::clamp(value, low, high);
}

}  // namespace plat
