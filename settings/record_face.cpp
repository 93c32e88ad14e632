#include "settings/record_face.h"

#include <algorithm>
#include <cstddef>

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>

#include "platform/cp932.h"
#include "platform/face_name.h"
#include "platform/face_style.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "render/display_settings.h"
#include "strokefont/glyph_set.h"

namespace {

// The letters of code page 932 that have a case, each capital to its small
// letter; every other character stays.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                  // full-width Ａ..Ｚ
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;  // Greek Α..Ω
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;                  // Cyrillic А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;                  // Cyrillic Ѐ..Џ (Ё)
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;                  // Roman numerals Ⅰ..Ⅿ
  return c;
}

// A name as the order and the search compare it: its characters, case
// folded; a byte sequence without a meaning is U+FFFD.
std::u32string Folded(std::string_view name) {
  std::u32string out;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = 1;
    const char32_t c = plat::cp932::Decode(name.data() + i, name.size() - i, &length);
    out += c == plat::cp932::kInvalid ? U'\uFFFD' : FoldCase(c);
    i += std::max<std::size_t>(length, 1);
  }
  return out;
}

// Whether two face names are drawn with one face of one font file.
bool SameInstalledFont(const plat::FaceMatch& a, const plat::FaceMatch& b) {
  return !a.path.empty() && a.path == b.path && a.index == b.index;
}

// A face name as a font description holds it: at most 31 bytes.
std::string DescribedFace(std::string_view face) {
  plat::LOGFONT lf;
  lf.SetFaceName(face);
  return lf.lfFaceName;
}

}  // namespace

const std::string kDefaultRecordFace = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック

namespace {

// The style of a family nearest to a name it does not have: by the slant,
// then the weight, that the name says; -1 when it says neither.
int NearestStyle(const plat::FamilyStyles& family, const std::string& style) {
  const int weight = plat::StyleNameWeight(style), slant = plat::StyleNameSlant(style);
  if (weight < 0 && slant < 0) return -1;
  int best = -1;
  std::int64_t bestDistance = 0;
  for (std::size_t i = 0; i < family.styles.size(); ++i) {
    const plat::FaceStyleEntry& entry = family.styles[i];
    const bool sameSlant = slant < 0 ? entry.slant == FC_SLANT_ROMAN : (entry.slant != FC_SLANT_ROMAN) == (slant != FC_SLANT_ROMAN);
    const std::int64_t distance = (sameSlant ? 0 : 100000) + (weight < 0 ? std::abs(entry.weight - FC_WEIGHT_REGULAR)
                                                                         : std::abs(entry.weight - weight));
    if (best == -1 || distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

// The styles' names for a note: the first few, and how many more.
std::string StyleNames(const plat::FamilyStyles& family) {
  constexpr std::size_t kNamed = 12;
  std::string names;
  for (std::size_t i = 0; i < family.styles.size() && i < kNamed; ++i)
    names += (i ? ", " : "") + family.styles[i].name;
  if (family.total > static_cast<int>(kNamed)) names += " and " + std::to_string(family.total - static_cast<int>(kNamed)) + " more";
  return names;
}

}  // namespace

bool FontListOrder(std::string_view a, std::string_view b) { return Folded(a) < Folded(b); }

std::vector<std::string> FontListFaces() {
  std::vector<std::string> faces = plat::EnumJapaneseFamilies();
  // A font file's family may be a Japanese one listed already.
  for (const std::string& name : plat::AddedFontFamilies())
    if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.push_back(name);
  std::stable_sort(faces.begin(), faces.end(), FontListOrder);
  // The stroke font comes last, so that the first installed family stays
  // the first entry.
  if (DefaultGlyphSet()) faces.push_back(kStrokeFontFace);
  return faces;
}

int FindListFace(const std::vector<std::string>& list, int start, std::string_view text) {
  const int n = static_cast<int>(list.size());
  if (text.empty() || n == 0) return -1;
  const std::u32string wanted = Folded(text);
  const int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (Folded(list[static_cast<std::size_t>(i)]).starts_with(wanted)) return i;
  }
  return -1;
}

std::string WholeFaceName(std::string_view face) {
  // A "?" is what the code page makes of a character it cannot hold (never
  // the second byte of a two-byte character).
  if (face.find('?') == std::string_view::npos) return {};
  const plat::FaceMatch match = plat::MatchFace(face);
  if (!match.installed || match.family.empty()) return {};
  const std::string held = plat::cp932::FromUtf8(match.family);
  if (held != face && plat::CutFaceName(held) != face) return {};
  return plat::cp932::ToUtf8(held) == match.family ? std::string() : match.family;
}

std::string RecordFace(std::string_view face, const std::vector<std::string>& list) {
  if (list.empty() || face == kStrokeFontFace) return std::string(face);
  if (face.empty()) return RecordFace(kDefaultRecordFace, list);
  if (std::find(list.begin(), list.end(), face) != list.end()) return std::string(face);
  // The name in another case: a search for its start alone would take
  // "Foo Mono" for "Foo" when "Foo" is the first item.
  if (!face.empty()) {
    const std::u32string folded = Folded(face);
    for (const std::string& listed : list)
      if (Folded(listed) == folded) return listed;
  }
  if (const int found = FindListFace(list, 0, face); found != -1) return list[static_cast<std::size_t>(found)];
  // The font the face is drawn with: itself, its substitute or
  // fontconfig's best match, and the listed family that is that font (a
  // name the list holds that is not itself installed stands for none).
  const plat::FaceMatch match = plat::MatchFace(DescribedFace(face));
  for (const std::string& listed : list) {
    if (listed == kStrokeFontFace) continue;
    const plat::FaceMatch item = plat::MatchFace(listed);
    if (item.installed && SameInstalledFont(item, match)) return listed;
  }
  return list.front();
}

RecordStyleChoice RecordStyle(std::string_view face, std::string_view style, std::string_view variation,
                              std::vector<std::string>* notes) {
  RecordStyleChoice choice;
  auto note = [&](std::string text) {
    if (notes) notes->push_back(std::move(text));
  };
  if (style.empty() && variation.empty()) return choice;
  const std::string styleUtf8 = plat::cp932::ToUtf8(style);
  if (face == kStrokeFontFace) {
    if (!style.empty()) note("fontstyle=" + styleUtf8 + ": the stroke font has no styles; it is left out");
    if (!variation.empty()) note("variation=" + std::string(variation) + ": the stroke font has no axes; it is left out");
    return choice;
  }
  const std::string described = DescribedFace(face);
  const std::string faceUtf8 = plat::cp932::ToUtf8(described);
  plat::FaceStyle chosen;
  if (!style.empty()) {
    const plat::FamilyStyles family = plat::FaceFamilyStyles(described);
    const std::string wanted = plat::FoldName(styleUtf8);
    int found = -1;
    for (std::size_t i = 0; i < family.styles.size() && found == -1; ++i)
      if (plat::FoldName(family.styles[i].name) == wanted) found = static_cast<int>(i);
    if (found == -1) {
      found = NearestStyle(family, styleUtf8);
      const std::string drawn = found != -1 ? "'" + family.styles[static_cast<std::size_t>(found)].name + "'"
                                            : "the face '" + faceUtf8 + "' finds by its name";
      note("fontstyle=" + styleUtf8 + " is not a style of '" + faceUtf8 + "'" +
           (family.styles.empty() ? std::string() : " (" + StyleNames(family) + ")") + ": " + drawn +
           " is drawn instead");
    }
    if (found != -1) chosen.style = family.styles[static_cast<std::size_t>(found)].name;
  }
  choice.style = plat::cp932::FromUtf8(chosen.style);
  if (variation.empty()) return choice;
  std::vector<std::string> bad;
  const std::vector<plat::AxisValue> asked = plat::ParseVariation(variation, &bad);
  for (const std::string& item : bad) note("variation: '" + item + "' is not TAG=VALUE; it is left out");
  const plat::FaceAxes axes = plat::AxesOfFace(plat::MatchFace(described, chosen));
  const std::string instance = faceUtf8 + (chosen.style.empty() ? std::string() : " " + chosen.style);
  std::vector<plat::AxisValue> kept;
  for (const plat::AxisValue& v : asked) {
    const auto axis = std::find_if(axes.axes.begin(), axes.axes.end(), [&](const plat::FontAxis& a) { return a.tag == v.tag; });
    const std::string given = plat::AxisTagText(v.tag) + "=" + plat::FixedText(v.value);
    if (axis == axes.axes.end()) {
      std::string tags;
      for (const plat::FontAxis& a : axes.axes) tags += (tags.empty() ? "" : ", ") + plat::AxisTagText(a.tag);
      note("variation: " + given + ": '" + instance + "' has no axis '" + plat::AxisTagText(v.tag) + "' (" +
           (tags.empty() ? std::string("it is not a variable font") : "its axes: " + tags) + "); it is left out");
      continue;
    }
    const std::int32_t value = plat::ClampToAxis(*axis, v.value);
    if (value != v.value)
      note("variation: " + given + " is outside the axis's range, " + plat::FixedText(axis->minimum) + " to " +
           plat::FixedText(axis->maximum) + ": " + plat::FixedText(value) + " is drawn");
    kept.push_back(plat::AxisValue{v.tag, value});
  }
  choice.variation = plat::VariationText(kept);
  return choice;
}
