#include "platform/face_name.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp932.h"
#include "platform/font.h"

namespace plat {
namespace {

constexpr std::size_t kFaceBytes = LF_FACESIZE - 1;  // a face name's bytes at most

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

std::string CutFaceName(std::string name) {
  std::size_t end = 0;
  while (end < name.size()) {
    const std::size_t next =
        end + (cp932::IsRuntimeLeadByte(static_cast<std::uint8_t>(name[end])) ? 2 : 1);
    if (next > kFaceBytes) break;
    end = next;
  }
  name.resize(std::min(end, name.size()));
  return name;
}

std::string ListedFamilyName(FcPattern* font) {
  // The Japanese name where the family has one, else its first name.
  FcChar8* chosen = nullptr;
  FcChar8* family = nullptr;
  FcChar8* lang = nullptr;
  for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
    if (!chosen) chosen = family;
    if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
      chosen = family;
      break;
    }
  }
  if (!chosen) return {};
  return CutFaceName(cp932::FromUtf8(reinterpret_cast<const char*>(chosen)));
}

}  // namespace plat
