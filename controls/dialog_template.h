// A dialog's controls made from its template (res/): one standard widget an
// item, placed in dialog units of the template's font, in tab order, its
// text translated. A label names the control that follows it and is its
// buddy; a group box with a mnemonic gives the focus to the control after
// it. The controls a dialog has of its own (the text display, a colour
// picker, a picture) are made by the dialog and dressed like the others.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <span>

#include "platform/dialog_units.h"
#include "res/main_dialog.h"

class QWidget;

class CDialogTemplate {
 public:
  // The dialog font, as the dialog manager makes it for a template (its
  // face in code page 932, its size in points), is set on the dialog, and
  // its base units measured; `context` is where the template's texts are
  // translated.
  CDialogTemplate(QWidget* dialog, const char* fontFace, int fontPoints, const char* context);

  const plat::DialogBaseUnits& Units() const { return m_units; }
  // A rectangle in dialog units in the dialog's logical pixels.
  QRect ToPixels(int x, int y, int w, int h) const;

  // Makes the control of an item the dialog has a widget of its own for,
  // or returns null for the standard one. `text` is translated, `place` the
  // item's rectangle in pixels, which it may change (a bitmap control
  // takes its bitmap's size).
  using MakeControl = std::function<QWidget*(const res::DialogItem& item, const QString& text, QRect& place)>;

  // Makes every item in order, chains the tab stops, and puts group boxes
  // below the controls inside them. Labels and check boxes keep their whole
  // text legible: they grow to the right, up to the edge of a dialog
  // `widthDu` dialog units wide.
  void Build(std::span<const res::DialogItem> items, int widthDu, const MakeControl& make);

  // The controls by their template ids (items with id -1 are not kept).
  QWidget* Control(int id) const;

 private:
  QWidget* MakeStandard(const res::DialogItem& item, const QString& text) const;
  void Dress(QWidget* w, const res::DialogItem& item, const QString& text, QRect& place) const;

  QWidget* m_dialog;
  const char* m_context;
  plat::DialogBaseUnits m_units;
  std::map<int, QWidget*> m_controls;
};
