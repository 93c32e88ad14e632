// The moment a window first reaches the screen, for the start-up benchmark.
//
// When the environment names a file in SATIN_FIRST_PAINT, the window's
// first expose is followed, once its paint has been handed to the window
// system and the server has answered a round trip, by the monotonic clock's
// time in nanoseconds written to that file, and the window's width and
// height (device-independent pixels); then the application quits. The
// benchmark starts satin and a minimal Qt dialog with the same hook, so both
// are timed to the same event.
#pragma once

class QWidget;

// Watches `window`, a top-level widget just shown (its native window exists,
// its first expose is still to come from the event loop); does nothing
// unless SATIN_FIRST_PAINT is set.
void ReportFirstPaint(QWidget* window);
