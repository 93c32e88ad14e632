// Which face a settings record draws with. satin's font list offers the
// installed families that cover Japanese; a record may name a face that is
// not among them (none at all, one that is not installed, another name of a
// listed family). One rule, here, decides the face for the main dialog's
// list and display and for satin-render alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The faces the font list offers, in its order: the installed families that
// cover Japanese and those of the font files added (code page 932 names,
// each once) sorted by FontListOrder, then the stroke font's entry when a
// glyph set is loaded.
std::vector<std::string> FontListFaces();

// The font list's order: names compared character by character, without
// regard to the case of Latin, Greek and Cyrillic letters and Roman
// numerals (half- and full-width), a name before every longer name it
// begins. True when a comes before b.
bool FontListOrder(std::string_view a, std::string_view b);

// The list's search for a name: the first item that begins with `text`
// without regard to case, from the item after `start` (from the top for -1
// or an index outside the list), wrapping round. -1 when none does, and for
// an empty text.
int FindListFace(const std::vector<std::string>& list, int start, std::string_view text);

// The face a record naming `face` draws with, and the list shows, given the
// list's faces in its order:
// - the stroke font's entry stays itself (without a glyph set it draws
//   nothing);
// - a name the list holds stays itself;
// - else the list's item of that name in another case;
// - else the item the list's search from item 0 finds for it;
// - else the listed family that the face is drawn with: for an installed
//   face another of its names, or its name cut to a face name's length;
//   for a face that is not installed its metric-compatible substitute
//   where one is installed (ＭＳ Ｐゴシック → IPA Pゴシック, ＭＳ ゴシック
//   → IPAゴシック, ＭＳ Ｐ明朝 → IPA P明朝, ＭＳ 明朝 → IPA明朝, and
//   their Latin names), else fontconfig's best match;
// - else (a face that does not cover Japanese, or one drawn with a font
//   the list does not hold) the list's first item.
// No face at all is drawn as kDefaultRecordFace is: the face satin's
// settings stand for when a file names none. With an empty list the face
// stays as it is.
std::string RecordFace(std::string_view face, const std::vector<std::string>& list);

// The whole name (UTF-8) of a face name that code page 932 lost part of:
// the family the face draws, when the face is that family's (a font file
// opened or an installed family of that name) and the code page holds it
// as `face`; empty for a name the code page holds whole, and for any other.
std::string WholeFaceName(std::string_view face);

// The face a record without one is drawn as: ＭＳ Ｐゴシック (code page
// 932), whose substitute is IPA Pゴシック.
extern const std::string kDefaultRecordFace;

// The style and variation a record draws with in the family of `face` (a
// face as RecordFace gives it), both as a record holds them:
// - for the stroke font's entry, neither (it has no styles or axes);
// - the style the family has of that name (compared without blanks and
//   case), written as the face writes it; a style it does not have is
//   replaced by the nearest it has by the weight and slant its name says
//   (Semibold by Bold when the family has no Semibold), else left out (the
//   face the name alone finds);
// - the variation's values for the axes the face has, in its range (the
//   nearest value within it); items that are not TAG=VALUE and tags of
//   axes it does not have are left out.
// `notes` (UTF-8, when given) gets one line for each change, naming what
// was asked and what is drawn instead.
struct RecordStyleChoice {
  std::string style;      // code page 932
  std::string variation;  // as plat::VariationText writes it
};
RecordStyleChoice RecordStyle(std::string_view face, std::string_view style, std::string_view variation,
                              std::vector<std::string>* notes = nullptr);
