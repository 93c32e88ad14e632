// The text display: renders the user's text with the current settings into
// its window (the client area the GUI shows), directly pixel by pixel or
// through its off-screen surface.
#pragma once

#include <string>
#include <string_view>

#include "platform/dc.h"
#include "render/display_settings.h"

// What the display reports to its parent while the mouse moves over its text
// area: its client device context (valid during the report) and the
// position in client coordinates.
struct AASTATIC_MOUSEINFO {
  plat::DC* pDC;
  int x;
  int y;
};

// The report's message number, kept for those who count them.
constexpr int WM_AASTATIC_MOUSEMOVE = 0x0400 + 1000;

// The margins inside which mouse positions are reported.
constexpr int kMouseMarginLeft = 3, kMouseMarginTop = 3, kMouseMarginRight = 9,
              kMouseMarginBottom = 3;

// The message shown when the display's surface cannot be made; the GUI
// shows it translated in the context "CAAStatic".
extern const std::string kPictureFailedMessage;  // UTF-8

class CAAStatic : public plat::Window, public CDisplaySettings {
 public:
  // Defaults of the settings block, and the first font: kFirstFace, else
  // kSecondFace, at 20 points.
  CAAStatic();
  static constexpr const char* kFirstFace = "TT-JTC\x83\x45\x83\x43\x83\x93R4";  // TT-JTCウインR4
  static constexpr const char* kSecondFace =
      "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック

  // The window gets its client size and the surface is made at that size,
  // once. False when the surface cannot be made (the caller tells the user;
  // the display stays usable).
  bool PreSubclassWindow(int clientWidth, int clientHeight);

  // Renders at once into the client area.
  void Redraw();
  void DrawTo(plat::DC* dc);
  // What a paint does: background over the whole client area, then DrawTo.
  void Paint(plat::DC* dc);

  // Whether a mouse position is reported: inside the client area less the
  // margins (left and top inclusive, right and bottom exclusive).
  bool IsReportedPosition(int x, int y) const;

  // Stretches the source rectangle of src over the whole client area of dest.
  // Where the rectangle reaches outside src, dest shows white: a pixel
  // outside a device context reads as 0xFFFFFFFF.
  static void DrawMagnified(plat::Window* dest, const plat::DC* src, int x1, int y1, int x2,
                            int y2);

  // The character height, in pixels, of the large text TYPE III draws with
  // the current settings on the current path; above plat::kMaxCharHeight
  // the text cannot be made and is not drawn.
  std::int64_t OversampledCharHeight() const;

  void DrawTrueType(plat::DC* dc);
  void DrawStroke(plat::DC* dc);

 private:
  // The passes that can change a pixel: m_nAbstRange, at most 2.
  int EffectivePasses() const;
  void DrawTrueTypeDirect(plat::DC* dc, plat::RECT rc, int lines, unsigned format);
  void DrawTrueTypeOffscreen(plat::DC* dc, plat::RECT rc, int lines, unsigned format);
};
