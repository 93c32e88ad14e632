// Opening fonts as they ship, against FreeType opening the same bytes in
// the same run: a variable font opened and its styles listed, a family of
// many styles (a font of 300 named instances, 256 of them listed), and a
// font file read again after it changed with the display drawn again.
//
//   ./build/bench/satin_bench_face_style
//
// The ratio to read is each Satin/... time over the FreeType/... time of
// the same font: FreeType opening each face of the file and reading its
// axes and instances, the least any listing of its styles does.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/font_file.h"
#include "render/aa_static.h"
#include "settings/apply_option.h"

namespace {

const char* const kFonts[] = {SATIN_TEST_DATA "/inter-variable-subset.ttf", SATIN_TEST_DATA "/many-instances.ttf"};

std::vector<unsigned char> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

// FreeType alone: the file's faces opened, each instance's name read.
void FreeTypeOpen(benchmark::State& state) {
  const std::vector<unsigned char> bytes = Read(kFonts[state.range(0)]);
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  for (auto _ : state) {
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    FT_MM_Var* mm = nullptr;
    FT_Get_MM_Var(face, &mm);
    FT_UInt names = 0;
    for (FT_UInt k = 0; mm && k < mm->num_namedstyles; ++k) {
      FT_SfntName name{};
      names += FT_Get_Sfnt_Name(face, k % FT_Get_Sfnt_Name_Count(face), &name) == 0;
    }
    benchmark::DoNotOptimize(names);
    FT_Done_MM_Var(library, mm);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// satin: the file checked and added, as opening it does, and the family's
// styles listed for the style list.
void SatinOpenAndList(benchmark::State& state) {
  const char* path = kFonts[state.range(0)];
  for (auto _ : state) {
    plat::CheckedFontFile file = plat::CheckFontFile(path);
    plat::AddFontFile(file);
    const plat::FamilyStyles styles = plat::FaceFamilyStyles("Inter");
    benchmark::DoNotOptimize(styles.styles.size());
    plat::ForgetFontFiles();
  }
}

// A font file read again after it changed: checked, added again, and the
// display drawn again with the same settings (what the watcher and the
// dialog do), against FreeType opening the bytes and rendering the line.
void FreeTypeReloadAndDraw(benchmark::State& state) {
  const std::vector<unsigned char> bytes = Read(kFonts[0]);
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  std::vector<unsigned char> copy;
  for (auto _ : state) {
    copy = bytes;  // read again
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, copy.data(), static_cast<FT_Long>(copy.size()), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 27);
    int ink = 0;
    for (char32_t c : std::u32string_view(U"Satin Wave 0129")) {
      FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      ink += static_cast<int>(face->glyph->bitmap.rows);
    }
    benchmark::DoNotOptimize(ink);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

void SatinReloadAndRedraw(benchmark::State& state) {
  const char* path = kFonts[0];
  plat::AddFontFile(path);
  COptionItem record;
  record.m_strCaption = "Satin Wave 0129";
  record.m_strFontFace = "Inter";
  record.m_strFontStyle = "Bold";
  CAAStatic display;
  display.PreSubclassWindow(409, 242);
  ApplyOptionToDisplay(record, display);
  for (auto _ : state) {
    plat::AddFontFile(path);
    ApplyOptionToDisplay(record, display);
    benchmark::DoNotOptimize(display.backing()->bits()[0]);
  }
  plat::ForgetFontFiles();
}

}  // namespace

BENCHMARK(FreeTypeOpen)->Arg(0)->Arg(1)->ArgName("font")->Unit(benchmark::kMicrosecond);
BENCHMARK(SatinOpenAndList)->Arg(0)->Arg(1)->ArgName("font")->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeTypeReloadAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(SatinReloadAndRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
