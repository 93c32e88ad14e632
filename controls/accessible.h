// What screen readers learn of satin's controls: names spoken from the
// labels' texts, and roles and descriptions for the widgets that draw
// themselves (the text display, the magnified view, the WaterProof view,
// the pictures and the banner).
#pragma once

#include <QString>

// A label's text as a name to speak: without its mnemonic (a "(&F)" group,
// or the "&" before a letter; "&&" is an ampersand), tabs as spaces, no
// space at either end. "フォント名(&F)" is spoken "フォント名"; the key itself
// is the control's accelerator.
QString SpokenName(const QString& text);

// The accessible interfaces of the self-drawing widgets: registered once,
// before the first of those widgets is made.
void InstallAccessibleInterfaces();
