// Font files opened by the user: checked and described with FreeType alone
// (no fontconfig call reads a file the user opened), then added to the
// fonts of the run, so that their faces are found by their family names
// wherever a face name is matched (MatchFace), whatever they cover.
// fontconfig never learns of them: it lists and matches installed fonts
// only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/face_style.h"
#include "platform/font.h"
#include "platform/font_bytes.h"

namespace plat {

// Why a file cannot be used as a font.
enum class FontFileProblem {
  kNone,
  kMissing,         // no such file
  kFolder,          // a folder, not a file
  kNotAFile,        // a device, a pipe or a socket
  kUnreadable,      // it cannot be read (the detail says why)
  kEmpty,           // it holds no bytes
  kTooLarge,        // more than kMaxFontFileBytes
  kNotAFont,        // FreeType knows no font format in it
  kDamaged,         // a font, but damaged or cut short
  kBitmapOnly,      // glyphs as bitmaps only, no outlines to scale
  kNoCharacterMap,  // no Unicode character map, or one that maps nothing
  kNoFamilyName,    // no family name to find it by
  kNotAdded,        // the fonts of the run cannot take it (FreeType did not start)
  kTooManyFaces,    // a collection of more than kMaxFontFileFaces faces
  kTableTooShort,   // a table too short for the font's glyphs (the detail names it)
  kFormatNotTaken,  // a font of another format than those taken (the detail names it)
};

// The largest font file taken: kMaxFontFileBytes (font_bytes.h).
// The most faces a collection may hold.
inline constexpr long kMaxFontFileFaces = 256;

// A face of a checked file.
struct FontFileFace {
  int index = 0;
  std::string family;               // its first family name, UTF-8
  std::string listName;             // as the font list shows it: code page 932, at most 31 bytes
  std::vector<std::string> names;   // every family name, UTF-8 (localised ones too)
  int weight = 0;                   // on fontconfig's scales of weight and slant, as it would describe the face
  int slant = 0;
  std::string style;                // its style's name, UTF-8, in English where it has one ("Bold")
  // A variable face's named instances, each a style of its own: at most
  // kMaxListedStyles of instanceCount; its number is FreeType's (from 1).
  struct Instance {
    std::string style;
    int number = 0;
    int weight = 0, slant = 0;
  };
  std::vector<Instance> instances;
  int instanceCount = 0;
  int axisCount = 0;                // a variable face's axes (0 for a static face)
};

struct CheckedFontFile {
  std::string path;
  FontFileProblem problem = FontFileProblem::kNone;
  std::string detail;  // the system's words for an unreadable file; the table or format named
  std::vector<FontFileFace> faces;
  std::shared_ptr<const FontBytes> bytes;  // what was checked: what AddFontFile gives the fonts of the run
  bool ok() const { return problem == FontFileProblem::kNone; }
};

// Reads a file and checks that every face in it opens, maps Unicode
// characters and has outlines that load. Adds nothing.
CheckedFontFile CheckFontFile(const std::string& path);

// Adds the faces of a file that passed CheckFontFile to the fonts of the
// run, after those added before: a face name that one of them carries finds
// it, ahead of an installed font of that name. Adding a path again takes
// the file as it was checked: the bytes CheckFontFile read are those drawn,
// whatever the file holds afterwards. False, with nothing added, for a file
// that did not pass.
bool AddFontFile(const CheckedFontFile& file);

// Checks a file and adds it: the problem, or kNone.
FontFileProblem AddFontFile(const std::string& path, CheckedFontFile* checked = nullptr);

// The reason in words, for a message of one line (without the file's name).
std::string FontFileProblemText(const CheckedFontFile& file);

// The list names of the faces added, each once, in the order added.
std::vector<std::string> AddedFontFamilies();

// The added face that a face name (code page 932, as a LOGFONT holds it)
// names, compared as fontconfig compares family names (without blanks, ASCII
// case folded): of the added faces with that name (the styles of
// AddedFamilyStyles) the most regular one.
std::optional<FaceMatch> AddedFace(std::string_view face);

// The styles of the added family a face name names, as AddedFace compares
// names: every face with that name, a variable face's named instances in
// its place, each style once (of two faces with one style name, the one
// added last). In the order the faces were added; at most kMaxListedStyles,
// the number of all of them in `total` when given. Empty when no added face
// has the name.
std::vector<FaceStyleEntry> AddedFamilyStyles(std::string_view face, int* total = nullptr);

// Changes whenever a file is added or forgotten (0 before any is added):
// MatchFace keeps its matches while it stays the same.
std::uint64_t AddedFontsGeneration();

// The weight and slant a style's name says, on fontconfig's scales, as the
// faces of a file are described where their tables do not say (the
// words fontconfig knows: "Bold", "Semi Light", "Italic"...); -1 where the
// name says nothing of it.
int StyleNameWeight(const std::string& style);
int StyleNameSlant(const std::string& style);

// Forgets every added file: for tests and fuzzing, which add file after
// file in one process.
void ForgetFontFiles();

}  // namespace plat
