// satin's start-up work beside the GUI thread: each piece is started here,
// on a thread of its own, as soon as what it needs is there, and waited for
// where it is used.
//
//   font matches  fontconfig's configuration, and the faces the main dialog
//                 asks for first matched (plat::MatchFace keeps the
//                 matches for every thread): started before QApplication,
//                 waited for before the dialog is made.
//   glyph set     the stroke font's glyph set read and checked
//                 (DefaultGlyphSet): started once its file is known,
//                 waited for before the dialog, whose display and font list
//                 take it.
//   icon images   the icon's images, with the image plugins loaded: started
//                 once QApplication is made, taken by the dialog after its
//                 controls.
//
// A fork waits until these threads have ended (a pthread_atfork handler):
// the child of a fork runs alone until it execs, with every lock as the
// fork found it, and one held by a start-up thread at that moment is held
// for ever. Qt's D-Bus thread forks when it first connects to a session bus
// and there is none (libdbus starts dbus-launch): when Qt's accessibility
// bridge is made (main asks for it once QApplication is made, before the
// icon images start; else the dialog's first accessibility update would),
// or already while QApplication is made (the desktop portal of Qt 6.8).
// Under AddressSanitizer the child takes the allocator's lock before its
// exec; a start-up thread allocating at the fork left it hanging, and
// satin's window never came.
//
// A piece that finds no thread to run on is done at once, on the caller's.
// GUI thread only, apart from the fork handler.
#pragma once

#include <QImage>
#include <vector>

class CGlyphSet;

// Starts matching the main dialog's first faces; before QApplication.
void StartFontMatches();
// Whether the command line may name a glyph set other than the installed
// one: the glyph set cannot be started before the command line is read.
bool MayNameGlyphSet(int argc, char** argv);
// Starts reading the glyph set DefaultGlyphSet() gives; after
// SetGlyphSetPath, if it is called. Again after it started: nothing.
void StartGlyphSet();
// Starts reading the icon's images; once QApplication is made.
void StartIconImages();

// Waits for the font matches (nothing when they were not started).
void WaitForFontMatches();
// Waits for the glyph set; DefaultGlyphSet() (read now when it was not
// started).
const CGlyphSet* WaitForGlyphSet();
// The icon's images, largest first: those the start-up read, the first time;
// else read now.
std::vector<QImage> TakeIconImages();
// Waits until every start-up thread has ended: before the program ends, so
// that none is at work while the program's statics are destroyed.
void WaitForStartup();
