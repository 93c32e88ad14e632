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
// - else the listed family that the installed face is (another of its
//   names, or its name cut to a face name's length);
// - else, for no face, a face that is not installed or one that does not
//   cover Japanese, the list's first item.
// With an empty list the face stays as it is.
std::string RecordFace(std::string_view face, const std::vector<std::string>& list);
