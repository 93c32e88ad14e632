// Texts of the interface kept where Qt is not included (dialog templates,
// messages of the core). SATIN_TRANSLATE_NOOP(context, text) is the text
// itself; lupdate reads it as QT_TRANSLATE_NOOP, and the GUI looks the text
// up in that context when it shows it.
#pragma once

#define SATIN_TRANSLATE_NOOP(context, text) text
