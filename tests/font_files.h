// Font files for the tests of opening fonts: an installed font copied and
// renamed so that no installed family carries its name, made into a
// collection or a WOFF file, cut short, stripped of its character map or of
// some characters.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fontfiles {

using Bytes = std::vector<unsigned char>;

inline Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

inline bool Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The file of an installed family's regular face, or of its face of that
// style ("Bold"); empty when the family or the style is not installed.
inline std::string InstalledFile(const char* family, const char* style = nullptr) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (style) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string path;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  FcChar8* styleName = nullptr;
  if (font && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch &&
      std::string_view(reinterpret_cast<const char*>(name)) == family &&
      (!style || (FcPatternGetString(font, FC_STYLE, 0, &styleName) == FcResultMatch &&
                  std::string_view(reinterpret_cast<const char*>(styleName)) == style)) &&
      FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<const char*>(file);
  if (font) FcPatternDestroy(font);
  return path;
}

inline std::uint32_t U32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

// The table directory's record of a table of a TrueType or OpenType file
// (its offset in the file); 0 when there is none.
inline std::size_t TableRecord(const Bytes& font, std::string_view tag) {
  if (font.size() < 12) return 0;
  const unsigned tables = U16(font, 4);
  for (unsigned i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::string_view(reinterpret_cast<const char*>(&font[record]), 4) == tag) return record;
  }
  return 0;
}

// Replaces a name by another of the same length in the font's name table,
// in its one-byte and its UTF-16 records: "DejaVu" by "Sateen" makes
// "DejaVu Sans" "Sateen Sans".
inline Bytes Renamed(Bytes font, std::string_view from, std::string_view to) {
  const std::size_t record = TableRecord(font, "name");
  if (record == 0 || from.size() != to.size()) return {};
  const std::size_t begin = U32(font, record + 8), end = begin + U32(font, record + 12);
  auto replace = [&](std::size_t step) {
    for (std::size_t at = begin; at + from.size() * step <= end && at + from.size() * step <= font.size(); ++at) {
      bool same = true;
      for (std::size_t i = 0; i < from.size() && same; ++i)
        same = font[at + i * step + step - 1] == static_cast<unsigned char>(from[i]) && (step == 1 || font[at + i * step] == 0);
      if (!same) continue;
      for (std::size_t i = 0; i < to.size(); ++i) font[at + i * step + step - 1] = static_cast<unsigned char>(to[i]);
    }
  };
  replace(1);
  replace(2);
  return font;
}

// The font with a table's tag changed, so that FreeType no longer finds
// the table: without "cmap" and "post" (whose glyph names FreeType makes a
// map of) it has no character map.
inline Bytes WithoutTable(Bytes font, std::string_view tag) {
  if (const std::size_t record = TableRecord(font, tag); record != 0) font[record] = 'x';
  return font;
}

// The font without the characters first..last: its character map made
// again from its Unicode subtable of format 12 (every character of the
// font), without them, as the one subtable of a new "cmap" table at the end
// of the file. Empty when the font has no such subtable.
inline Bytes WithoutCharacters(Bytes font, char32_t first, char32_t last) {
  const std::size_t record = TableRecord(font, "cmap");
  if (record == 0) return {};
  const std::size_t cmap = U32(font, record + 8);
  std::size_t groups = 0;
  std::uint32_t count = 0;
  for (unsigned i = 0; i < U16(font, cmap + 2) && groups == 0; ++i) {
    const std::size_t entry = cmap + 4 + 8 * i, table = cmap + U32(font, entry + 4);
    if (U16(font, entry) == 3 && U16(font, entry + 2) == 10 && U16(font, table) == 12) {
      count = U32(font, table + 12);
      groups = table + 16;
    }
  }
  if (groups == 0) return {};
  struct Group {
    std::uint32_t start, end, glyph;
  };
  std::vector<Group> kept;
  for (std::uint32_t g = 0; g < count; ++g) {
    const std::size_t at = groups + 12 * g;
    const Group group{U32(font, at), U32(font, at + 4), U32(font, at + 8)};
    if (group.end < first || group.start > last) {
      kept.push_back(group);
      continue;
    }
    if (group.start < first) kept.push_back({group.start, first - 1, group.glyph});
    if (group.end > last) kept.push_back({last + 1, group.end, group.glyph + (last + 1 - group.start)});
  }
  Bytes table(28 + 12 * kept.size(), 0);
  Put16(table, 2, 1);                                                 // one subtable:
  Put16(table, 4, 3), Put16(table, 6, 10), Put32(table, 8, 12);       // Windows, UCS-4, at 12
  Put16(table, 12, 12);                                               // format 12
  Put32(table, 16, static_cast<std::uint32_t>(table.size() - 12));    // its length
  Put32(table, 24, static_cast<std::uint32_t>(kept.size()));
  for (std::size_t g = 0; g < kept.size(); ++g) {
    Put32(table, 28 + 12 * g, kept[g].start);
    Put32(table, 32 + 12 * g, kept[g].end);
    Put32(table, 36 + 12 * g, kept[g].glyph);
  }
  while (font.size() % 4) font.push_back(0);
  Put32(font, record + 8, static_cast<std::uint32_t>(font.size()));
  Put32(font, record + 12, static_cast<std::uint32_t>(table.size()));
  font.insert(font.end(), table.begin(), table.end());
  return font;
}

// A collection (.ttc) of TrueType or OpenType files, in order.
inline Bytes Collection(const std::vector<Bytes>& fonts) {
  Bytes out(12 + 4 * fonts.size(), 0);
  out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
  Put16(out, 4, 1);
  Put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t k = 0; k < fonts.size(); ++k) {
    while (out.size() % 4) out.push_back(0);
    const auto base = static_cast<std::uint32_t>(out.size());
    Put32(out, 12 + 4 * k, base);
    Bytes font = fonts[k];
    // Each table's offset counts from the collection's start.
    for (unsigned i = 0; i < U16(font, 4); ++i) Put32(font, 12 + 16 * i + 8, U32(font, 12 + 16 * i + 8) + base);
    out.insert(out.end(), font.begin(), font.end());
  }
  return out;
}

// A collection of `count` faces that are all the one font: its bytes once,
// every face's offset at them.
inline Bytes SameFaceCollection(const Bytes& font, std::uint32_t count) {
  Bytes out(12 + 4 * static_cast<std::size_t>(count), 0);
  out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
  Put16(out, 4, 1);
  Put32(out, 8, count);
  const auto base = static_cast<std::uint32_t>(out.size());
  for (std::uint32_t k = 0; k < count; ++k) Put32(out, 12 + 4 * k, base);
  Bytes moved = font;
  for (unsigned i = 0; i < U16(moved, 4); ++i) Put32(moved, 12 + 16 * i + 8, U32(moved, 12 + 16 * i + 8) + base);
  out.insert(out.end(), moved.begin(), moved.end());
  return out;
}

// A TrueType font whose loca table locates two glyphs only, while its maxp
// table counts 65535: FreeType takes the glyphs the locations hold.
inline Bytes WithLocaTooShort(Bytes font) {
  const std::size_t loca = TableRecord(font, "loca"), maxp = TableRecord(font, "maxp");
  if (loca == 0 || maxp == 0) return {};
  const std::uint16_t longOffsets = U16(font, U32(font, TableRecord(font, "head") + 8) + 50);
  Put32(font, loca + 12, longOffsets ? 8 : 4);
  Put16(font, U32(font, maxp + 8) + 4, 0xFFFF);
  return font;
}

// The CFF table of an OpenType font on its own: a bare CFF font, which
// FreeType reads too.
inline Bytes BareCff(const Bytes& font) {
  const std::size_t record = TableRecord(font, "CFF ");
  if (record == 0) return {};
  const std::size_t offset = U32(font, record + 8), length = U32(font, record + 12);
  if (offset + length > font.size()) return {};
  return Bytes(font.begin() + static_cast<long>(offset), font.begin() + static_cast<long>(offset + length));
}

// A Type 1 font (PFA) of family "Sateen Type" with one glyph, a box for
// "A": its private part and glyph programs encrypted as Type 1 fonts are.
inline Bytes Type1Font() {
  auto encrypt = [](const Bytes& plain, std::uint16_t r) {
    Bytes out;
    for (unsigned char p : plain) {
      const auto c = static_cast<unsigned char>(p ^ (r >> 8));
      r = static_cast<std::uint16_t>((c + r) * 52845u + 22719u);
      out.push_back(c);
    }
    return out;
  };
  auto number = [](Bytes& b, int v) {
    if (v >= -107 && v <= 107) {
      b.push_back(static_cast<unsigned char>(v + 139));
    } else if (v >= 108) {
      b.push_back(static_cast<unsigned char>((v - 108) / 256 + 247));
      b.push_back(static_cast<unsigned char>((v - 108) % 256));
    } else {
      b.push_back(static_cast<unsigned char>((-v - 108) / 256 + 251));
      b.push_back(static_cast<unsigned char>((-v - 108) % 256));
    }
  };
  // Numbers, and operators as their negated codes.
  auto glyph = [&](std::initializer_list<int> program) {
    Bytes b(4, 0);  // lenIV's leading bytes
    for (int v : program) {
      if (v < 0 && v > -32) {
        b.push_back(static_cast<unsigned char>(-v));
      } else {
        number(b, v);
      }
    }
    return encrypt(b, 4330);
  };
  constexpr int hsbw = -13, endchar = -14, rmoveto = -21, rlineto = -5, closepath = -9, minus300 = -300;
  const Bytes notdef = glyph({0, 500, hsbw, endchar});
  const Bytes box = glyph({0, 500, hsbw, 100, 0, rmoveto, 300, 0, rlineto, 0, 700, rlineto, minus300, 0, rlineto,
                           closepath, endchar});
  auto text = [](Bytes& b, std::string_view t) { b.insert(b.end(), t.begin(), t.end()); };
  Bytes priv;
  text(priv,
       "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
       "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/MinFeature{16 16}def\n"
       "/password 5839 def\n/BlueValues [] def\n2 index /CharStrings 2 dict dup begin\n");
  text(priv, "/.notdef " + std::to_string(notdef.size()) + " RD ");
  priv.insert(priv.end(), notdef.begin(), notdef.end());
  text(priv, " ND\n/A " + std::to_string(box.size()) + " RD ");
  priv.insert(priv.end(), box.begin(), box.end());
  text(priv, " ND\nend\nend\nmark currentfile closefile\n");
  priv.insert(priv.begin(), 4, 0);
  const Bytes hidden = encrypt(priv, 55665);
  Bytes out;
  text(out,
       "%!PS-AdobeFont-1.0: SateenType 001\n12 dict begin\n"
       "/FontInfo 2 dict dup begin /FamilyName (Sateen Type) readonly def end readonly def\n"
       "/FontName /SateenType def\n/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
       "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 500 700} readonly def\n"
       "currentdict end\ncurrentfile eexec\n");
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : hidden) {
    out.push_back(static_cast<unsigned char>(kHex[c >> 4]));
    out.push_back(static_cast<unsigned char>(kHex[c & 15]));
  }
  text(out, "\n");
  for (int i = 0; i < 8; ++i) text(out, std::string(64, '0') + "\n");
  text(out, "cleartomark\n");
  return out;
}

// A WOFF file of a TrueType or OpenType file, its tables stored as they are.
inline Bytes Woff(const Bytes& font) {
  const unsigned tables = U16(font, 4);
  Bytes out(44 + 20 * tables, 0);
  out[0] = 'w', out[1] = 'O', out[2] = 'F', out[3] = 'F';
  Put32(out, 4, U32(font, 0));
  Put16(out, 12, static_cast<std::uint16_t>(tables));
  std::uint32_t sfntSize = 12 + 16 * tables;
  for (unsigned i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i, entry = 44 + 20 * i;
    const std::uint32_t offset = U32(font, record + 8), length = U32(font, record + 12);
    while (out.size() % 4) out.push_back(0);
    for (int b = 0; b < 4; ++b) out[entry + b] = font[record + b];
    Put32(out, entry + 4, static_cast<std::uint32_t>(out.size()));
    Put32(out, entry + 8, length);  // stored: the compressed length is the length
    Put32(out, entry + 12, length);
    Put32(out, entry + 16, U32(font, record + 4));
    out.insert(out.end(), font.begin() + offset, font.begin() + offset + length);
    sfntSize += (length + 3) & ~3u;
  }
  while (out.size() % 4) out.push_back(0);
  Put32(out, 8, static_cast<std::uint32_t>(out.size()));
  Put32(out, 16, sfntSize);
  return out;
}

}  // namespace fontfiles
