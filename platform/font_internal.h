// What the font layer's parts share: family names as the font list shows
// them and as fontconfig compares them, and the font data kept per file.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A family name as fontconfig compares names: without blanks, ASCII case
// folded.
std::string FoldName(std::string_view name);

// A face name as a font list and a LOGFONT hold it: at most 31 bytes of code
// page 932, cut before a character that would not fit whole.
std::string CutFaceName(std::string name);

// The name a Japanese system shows for a font's family: its Japanese name
// where it has one, else its first; in code page 932, cut as a face name
// holds it. Empty when the font has no family name.
std::string ListedFamilyName(FcPattern* font);

// Reads a font file whole, as a file the user opened is checked (a regular
// file, not empty, within the size a font file may have). False when it
// cannot be had.
bool ReadFontFileBytes(const std::string& path, std::vector<unsigned char>& data);

// Forgets what was read from a font file and the faces made from it, so
// that the next font made from the path reads the file as it is now. Fonts
// made before keep what they have.
void ForgetFontData(const std::string& path);

}  // namespace plat
