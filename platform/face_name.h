// Family names as the font list shows them and as fontconfig compares them:
// what the font layer's parts (font, font_file) share about names. Calls
// nothing of theirs.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <string_view>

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

}  // namespace plat
