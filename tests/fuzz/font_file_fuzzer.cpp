// libFuzzer target: font files checked and added, nothing drawn (the
// drawing is font_draw_fuzzer's). The bytes are written to a file and
// checked as the user's font file. A file that fails has a reason in words;
// one that passes, once added, must be found where the program looks for
// faces: by its list name (MatchFace), by each of its family names
// (AddedFace), in the font list, as the face a record naming it draws with,
// and with its family's styles and their axes as the style list and the
// axis panel list them. Then the file is forgotten again, so that every
// input meets the fonts as the program starts with them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "font_input.h"
#include "platform/cp932.h"
#include "platform/face_style.h"
#include "platform/font.h"
#include "platform/font_file.h"
#include "settings/record_face.h"

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::WriteFontFile(data, size)) return 0;
  const std::string& path = fuzz::FontPath();
  const plat::CheckedFontFile file = plat::CheckFontFile(path);
  // A file that passed has faces; one that failed has none, and a reason.
  if (file.ok() == file.faces.empty()) std::abort();
  if (!file.ok()) {
    if (plat::FontFileProblemText(file).empty()) std::abort();
    return 0;
  }
  if (!plat::AddFontFile(file)) std::abort();

  const std::vector<std::string> added = plat::AddedFontFamilies();
  const std::vector<std::string> list = FontListFaces();
  for (const plat::FontFileFace& face : file.faces) {
    if (face.family.empty() || face.listName.empty() || face.listName.size() >= plat::LF_FACESIZE)
      std::abort();
    if (!Listed(added, face.listName) || !Listed(list, face.listName)) std::abort();
    // The file added last comes first, ahead of an installed font: its list
    // name finds this file (another face of it may carry the name too).
    const plat::FaceMatch match = plat::MatchFace(face.listName);
    if (match.path != path || !match.installed) std::abort();
    if (RecordFace(face.listName, list) != face.listName) std::abort();
    // Each of its family names that the code page holds finds a face of
    // this file.
    for (const std::string& name : face.names) {
      const std::string sjis = plat::cp932::FromUtf8(name);
      if (sjis.empty()) continue;
      const std::optional<plat::FaceMatch> named = plat::AddedFace(sjis);
      if (!named || named->path != path) std::abort();
    }
  }

  // The style list and the axis panel of the first face's family: each
  // style, with its axes at their ends as the panel sets them, is a face of
  // this file.
  const std::string& first = file.faces.front().listName;
  const plat::FamilyStyles family = plat::FaceFamilyStyles(first);
  if (family.styles.empty() || static_cast<int>(family.styles.size()) > family.total) std::abort();
  for (std::size_t s = 0; s < family.styles.size(); ++s) {
    const plat::FaceStyleEntry& style = family.styles[s];
    if (style.face.path != path) std::abort();
    const plat::FaceAxes axes = plat::AxesOfFace(style.face);
    if (axes.values.size() != axes.axes.size() || static_cast<int>(axes.axes.size()) > axes.total)
      std::abort();
    plat::FaceStyle chosen{style.name, {}};
    for (std::size_t a = 0; a < axes.axes.size(); ++a)
      chosen.variation.push_back({axes.axes[a].tag, (a + s) % 2 ? axes.axes[a].minimum : axes.axes[a].maximum});
    (void)plat::ParseVariation(plat::VariationText(chosen.variation));
    if (plat::MatchFace(first, chosen).path != path) std::abort();
  }

  plat::ForgetFontFiles();
  if (!plat::AddedFontFamilies().empty()) std::abort();
  return 0;
}
