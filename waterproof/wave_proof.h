// The WaterProof renderer: the user's text drawn once per point size, from
// a start size up to 72 points, one line below the other, each line with its
// size written in a narrow column at its left. It renders with the display
// settings block of the text display, so every mode, filter, oversampling
// factor, colour and the stroke font look as they do there.
#pragma once

#include <string_view>

#include "platform/dc.h"
#include "render/display_settings.h"
#include "render/picture.h"

class CWaveProof : public plat::Window, public CDisplaySettings {
 public:
  // The margin inside the client area, the label columns before the text
  // (stroke font and off-screen path; direct path), the size step and the
  // size the waterfall stops before (tenths of a point), the largest label
  // size, and the gaps below a TrueType and a stroke-font line. The pixel
  // measures are at 96 dpi and grow with the screen's resolution.
  static constexpr int kMargin = 3;
  static constexpr int kLabelColumn = 16;
  static constexpr int kLabelColumnDirect = 20;
  static constexpr int kSizeStep = 10;
  static constexpr int kSizeEnd = 730;
  static constexpr int kLabelSize = 80;
  static constexpr int kTrueTypeGap = 4;
  static constexpr int kStrokeGap = 2;

  // Defaults of the settings block and the first font, "TT-JTCウインR4",
  // else "ＭＳ Ｐゴシック", at 8 points; the start size is 8 points.
  CWaveProof();

  // Takes the values (their font size is the start size), one line of
  // them for the stroke font too, and draws the waterfall at once on the
  // client area.
  void Show(const DisplayValues& values);

  // What a paint does: the waterfall on dc.
  void Paint(plat::DC* dc) { DrawWaterfall(dc); }

  // The whole client area: background, then the stroke-font or the TrueType
  // waterfall, clipped to the client area. Nothing for a null dc. Each
  // returns the number of sizes it stepped through: the lines drawn, or for
  // a mode that draws nothing the steps it moved down.
  int DrawWaterfall(plat::DC* pDC);
  int DrawStrokeWaterfall(plat::DC* pDC);
  int DrawTrueTypeWaterfall(plat::DC* pDC);

  // One text oversampled: drawn with the face at factor x size (tenths of
  // a point) black on white, each factor x factor block of that image
  // reduced to the output pixel (x + column, y + row) by its share of
  // black. Blocks without ink leave their pixel alone; the others get the
  // text colour, or a blend from clrBack toward it. Pixels go into pSurface
  // (surface order, through its clip rectangle) when it is given, else into
  // pDC. Output columns at or right of xLimit and rows at or below yLimit
  // are not drawn (the limits are output coordinates). The height of one
  // line in output pixels, 0 when nothing could be drawn.
  int DrawProofLine(int size, plat::DC* pDC, CPicture* pSurface, std::string_view face,
                    int factor, int x, int y, int xLimit, int yLimit, std::string_view text,
                    COLORREF clrBack, COLORREF clrText);
  // The same into pDC only, blocks without ink painted clrBack. With several
  // lines (m_bMultiLine) the image is lines x lines x line height tall, its
  // first lines x line height rows are reduced, and the result is their
  // height.
  int DrawProofLineDC(int size, plat::DC* pDC, std::string_view face, int factor, int x, int y,
                      int xLimit, int yLimit, std::string_view text, COLORREF clrBack,
                      COLORREF clrText);

  // The same two, counting ink in a plain 32-bit image of the whole text:
  // what the two above must match pixel for pixel. They return 0 where that
  // image cannot be made (a long line at a large factor).
  int DrawProofLineReference(int size, plat::DC* pDC, CPicture* pSurface, std::string_view face,
                             int factor, int x, int y, int xLimit, int yLimit,
                             std::string_view text, COLORREF clrBack, COLORREF clrText);
  int DrawProofLineDCReference(int size, plat::DC* pDC, std::string_view face, int factor, int x,
                               int y, int xLimit, int yLimit, std::string_view text,
                               COLORREF clrBack, COLORREF clrText);

  // The waterfall is drawn scrolled up by this many pixels: its lines
  // above the window are measured, not drawn. 0 draws its top.
  int m_nScrollY = 0;
  // The height of the whole waterfall, every size from the start size to
  // 72 points with its gap, and the margin above and below: what a window
  // as tall shows whole.
  int ContentHeight();

  // The label size in tenths of a point: the start size, at most 8 points.
  int LabelSize() const;
  // The waterfall's area: the client rectangle less the margin.
  plat::RECT WaterfallRect() const;

 private:
  // A line's height as drawing it would answer, without drawing: the
  // stroke font's at a size in points and a factor; the TrueType line's at
  // a size in tenths of a point in the current mode (a mode that draws
  // nothing keeps the previous height).
  int StrokeLineHeight(int points, int factor) const;
  int TrueTypeLineHeight(int size, int factor, int previous) const;
  // The large font of an oversampled line and the text's extent in it;
  // false where that font cannot be made.
  static bool ProofExtent(int size, std::string_view face, int factor, std::string_view text,
                          const plat::FaceStyle& style, const plat::GlyphRendering& rendering, plat::Font& large,
                          plat::SIZE& ext);

  template <class Target>
  int ProofLine(int size, plat::DC* pDC, std::string_view face, int factor, int x, int y,
                int xLimit, int yLimit, std::string_view text, COLORREF clrBack,
                COLORREF clrText, bool opaque, bool plain, Target&& write);
};
