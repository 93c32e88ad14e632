#include "settings/record_face.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp932.h"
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

// The font file a face name makes, when the name is that of an installed face.
bool SameInstalledFont(const plat::FaceMatch& a, const plat::FaceMatch& b) {
  return !a.path.empty() && a.path == b.path && a.index == b.index;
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

std::string RecordFace(std::string_view face, const std::vector<std::string>& list) {
  if (list.empty() || face == kStrokeFontFace) return std::string(face);
  if (std::find(list.begin(), list.end(), face) != list.end()) return std::string(face);
  // The name in another case: a search for its start alone would take
  // "Foo Mono" for "Foo" when "Foo" is the first item.
  if (!face.empty()) {
    const std::u32string folded = Folded(face);
    for (const std::string& listed : list)
      if (Folded(listed) == folded) return listed;
  }
  if (const int found = FindListFace(list, 0, face); found != -1) return list[static_cast<std::size_t>(found)];
  if (!face.empty()) {
    plat::LOGFONT lf;  // the face as a font description holds it
    lf.SetFaceName(face);
    const plat::FaceMatch match = plat::MatchFace(lf.lfFaceName);
    if (match.installed) {
      for (const std::string& listed : list) {
        if (listed != kStrokeFontFace && SameInstalledFont(plat::MatchFace(listed), match)) return listed;
      }
    }
  }
  return list.front();
}
