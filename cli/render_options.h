// satin-render's command line: what it asks for, checked before anything is
// read or drawn.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/image_file.h"
#include "render/contact_sheet.h"
#include "settings/option_item.h"

// The largest side of a rendered image, in pixels.
inline constexpr int kMaxImageSide = 16384;

// One setting of the record given on the command line (--set KEY=VALUE or
// --KEY=VALUE): an option-file key and its value, already checked.
struct RenderSetting {
  std::string key;
  std::string value;  // UTF-8 text for caption and fontface, else a number
};

struct RenderOptions {
  enum class Action { kRender, kHelp, kVersion, kListFaces };
  Action action = Action::kRender;
  std::optional<std::string> optionFile;  // --option FILE, or the operand
  std::string saveOption;                 // --save-option FILE; empty: none
  std::string strokeFont;                 // --stroke-font FILE; empty: the installed one
  std::vector<std::string> fontFiles;     // --font-file FILE, each given: fonts to add
  std::string output;                     // -o FILE; "-" is standard output
  ImageFormat format = ImageFormat::kPng;
  std::vector<RenderSetting> settings;  // in the order given
  int width = 0, height = 0;            // --size; 0: the view's own size
  int dpi = 96;
  int waterfall = 0;  // --waterfall START in points; 0: the main display
  bool score = false;  // --score: print the rendering's score against the ideal text
  bool sheet = false;  // --sheet: a contact sheet of the caption's first line
  std::vector<int> sizes = DefaultSheetSizes();  // --sizes: the sheet's columns, in points
  int zoom = 1;             // --zoom: the image (the sheet's displays) magnified so many times
  bool difference = false;  // --difference: the difference from the ideal text instead
};

// Why the command line cannot be used: a message of one line (without the
// program's name) and the exit status, 2.
struct RenderArgumentError {
  int status = 2;
  std::string message;
};

// Parses satin-render's arguments with getopt_long: --key=value and --key
// value, -oFILE and -o FILE, "--" to end the options, one optional operand
// (an option file). getopt may reorder argv's pointers. Prints nothing and
// never exits; resets getopt's state first, so it can be called again.
std::variant<RenderOptions, RenderArgumentError> ParseRenderArguments(int argc, char** argv);

// Applies the settings to a record in order. Text values are UTF-8: the
// caption is taken whole, a face or style name as code page 932 (the face
// whole beside it, m_strFontFaceUtf8, where the code page loses part of
// it). Invalid UTF-8 in a value is replaced by U+FFFD and the key named in
// `invalid` (a line for each) when it is given.
void ApplySettings(const std::vector<RenderSetting>& settings, COptionItem& record,
                   std::string* invalid = nullptr);

void PrintRenderUsage(std::FILE* out);

// --list-faces: one line for each style of each family of satin's font list
// (the installed Japanese families, then those of the font files added),
// fields separated by tabs: the family as the list names it, the style,
// the file, FreeType's face index, and the variable axes as
// TAG=MINIMUM:DEFAULT:MAXIMUM separated by commas ("-" for none); all in
// UTF-8. A family or face with more styles or axes than are listed gets a
// note on `notes`. The stroke font's entry has no faces: it is left out.
void PrintFaceList(std::FILE* out, std::FILE* notes);
