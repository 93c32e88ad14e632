// Styles of a family and the axes of variable fonts, as values: which face
// of a family a font is made from (its style's name) and where its variable
// axes are set. Axis values are 16.16 fixed point in the axis's own units,
// as FreeType takes them (700 is 700 << 16), so that a value read from a
// file or typed gives one face at one set of coordinates everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An OpenType tag of four characters ('wght'), first character in the
// high byte.
using AxisTag = std::uint32_t;

// The tag of a text of one to four printable ASCII characters other than
// ',' and '=' (padded with blanks, as OpenType pads tags); nothing for any
// other text.
std::optional<AxisTag> ParseAxisTag(std::string_view text);
// A tag as its text, without the blanks that pad it.
std::string AxisTagText(AxisTag tag);

// One axis set to a value, 16.16 fixed point.
struct AxisValue {
  AxisTag tag = 0;
  std::int32_t value = 0;
  friend bool operator==(const AxisValue&, const AxisValue&) = default;
};

// A decimal number (an optional sign, digits, an optional fraction) as 16.16
// fixed point, rounded to the nearest 1/65536, halves away from zero;
// nothing for another text or a number beyond -32768 to 32767.99998.
std::optional<std::int32_t> ParseFixed(std::string_view text);
// A 16.16 value in the fewest decimals (at most 5) that ParseFixed reads
// back as the same value: 700 << 16 is "700", -5.5 is "-5.5".
std::string FixedText(std::int32_t value);

// A variation as option files and satin-render write it:
// "TAG=VALUE,TAG=VALUE" (blanks round the items are let pass). Items that
// do not read as an axis tag and a value are left out and named in `bad`.
// A tag given twice takes its last value, in the place of its first.
std::vector<AxisValue> ParseVariation(std::string_view text, std::vector<std::string>* bad = nullptr);
// The text of a variation: "wght=700,wdth=87.5"; empty for none.
std::string VariationText(const std::vector<AxisValue>& variation);

// Which face of a family a font is made from, and where its axes are set.
struct FaceStyle {
  std::string style;                 // the style's name, UTF-8; empty: the face the family's name alone finds
  std::vector<AxisValue> variation;  // axes set beyond the style's own values
  bool empty() const { return style.empty() && variation.empty(); }
  friend bool operator==(const FaceStyle&, const FaceStyle&) = default;
};

// A variable font's axis as it designs it.
struct FontAxis {
  AxisTag tag = 0;
  std::string name;  // as the font names it, in English where it has that name ("Weight")
  std::int32_t minimum = 0, defaultValue = 0, maximum = 0;  // 16.16
  bool hidden = false;  // marked for no user interface of its own
};

// The most styles of a family, and axes of a face, that are listed; the
// rest are counted, not described (a damaged or hostile font may declare
// thousands).
inline constexpr int kMaxListedStyles = 256;
inline constexpr int kMaxListedAxes = 256;

// The value within an axis's range nearest to `value`.
std::int32_t ClampToAxis(const FontAxis& axis, std::int32_t value);

}  // namespace plat
